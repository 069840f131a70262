// Stack views: lay out their arranged subviews in a row or a column with
// spacing, a distribution along the axis and an alignment across it.
// Hidden arranged views take no room; a horizontal row runs right to left in
// a right-to-left layout.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

enum class StackAxis { horizontal, vertical };
enum class StackDistribution { fill, fillEqually, fillProportionally, equalSpacing, equalCentering };
enum class StackAlignment { fill, leading, center, trailing };

class StackView : public View {
public:
    explicit StackView(std::vector<std::shared_ptr<View>> arranged = {});

    const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }
    void addArrangedSubview(std::shared_ptr<View> view);
    void insertArrangedSubview(std::shared_ptr<View> view, std::size_t index);
    // Stops arranging the view; it stays a subview.
    void removeArrangedSubview(const View* view);

    StackAxis axis() const { return axis_; }
    void setAxis(StackAxis axis);
    StackDistribution distribution() const { return distribution_; }
    void setDistribution(StackDistribution distribution);
    StackAlignment alignment() const { return alignment_; }
    void setAlignment(StackAlignment alignment);
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    bool isLayoutMarginsRelativeArrangement() const { return marginsRelative_; }
    void setLayoutMarginsRelativeArrangement(bool relative);

    void layoutSubviews() override;
    Size intrinsicContentSize() const override;
    void willRemoveSubview(View* view) override;

private:
    // Size an arranged view asks for: fixed-size constraints, else its
    // intrinsic size, else its current size.
    static Size wantedSize(const View& view);
    std::vector<View*> visibleArranged() const;

    std::vector<std::shared_ptr<View>> arranged_;
    StackAxis axis_ = StackAxis::horizontal;
    StackDistribution distribution_ = StackDistribution::fill;
    StackAlignment alignment_ = StackAlignment::fill;
    double spacing_ = 0;
    bool marginsRelative_ = false;
};

}  // namespace ui
