/*
 * Keeps builder functions by name, runs them for an owner and wakes the views they return. The
 * builder finishes before any view is woken, so `awakeFromNib` finds the tree built.
 * `loadPinnedContent` goes one step further and fits the first view to its owner.
 */
#include "platform/ui/nib.h"

#include "platform/ui/layout_constraint.h"

namespace ui {

NibRegistry& NibRegistry::shared() {
    // Created on first use, so registration objects in other translation units can reach it during
    // static initialisation.
    static NibRegistry registry;
    return registry;
}

void NibRegistry::registerNib(const std::string& name, NibBuilder builder) { builders_[name] = std::move(builder); }

bool NibRegistry::contains(const std::string& name) const { return builders_.count(name) > 0; }

std::vector<std::string> NibRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, builder] : builders_) out.push_back(name);
    return out;
}

std::optional<NibContents> NibRegistry::instantiate(const std::string& name, Object& owner) const {
    auto it = builders_.find(name);
    if (it == builders_.end()) return std::nullopt;
    NibContents contents = it->second(owner);
    for (const auto& view : contents.topLevelViews) {
        if (view) awakeFromNib(*view);
    }
    return contents;
}

void awakeFromNib(View& root) {
    // Holds the view in case its own `awakeFromNib` drops the last other reference.
    auto keepAlive = root.weak_from_this().lock();
    root.awakeFromNib();
    // Read after the parent wakes, so subviews it has just added are woken too. The loop runs over
    // a copy because waking a child may change the list.
    auto subviews = root.subviews();
    for (const auto& sub : subviews) awakeFromNib(*sub);
}

std::shared_ptr<View> loadPinnedContent(View& owner, const std::string& name) {
    auto contents = NibRegistry::shared().instantiate(name, owner);
    if (!contents || contents->topLevelViews.empty() || !contents->topLevelViews.front()) return nullptr;
    auto view = contents->topLevelViews.front();
    view->setFrame(owner.bounds());
    owner.addSubview(view);
    // Constraints place only views with this turned off. The view must already be in the owner,
    // since activation looks for a common ancestor.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    LayoutConstraint::activate({
        view->leadingAnchor().constraintEqualTo(owner.leadingAnchor()),
        view->trailingAnchor().constraintEqualTo(owner.trailingAnchor()),
        view->topAnchor().constraintEqualTo(owner.topAnchor()),
        view->bottomAnchor().constraintEqualTo(owner.bottomAnchor()),
    });
    return view;
}

}  // namespace ui
