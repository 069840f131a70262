// Nibs: a nib is a builder function registered under the nib's name. It
// builds a view tree, binds the outlets of its owner (the controller or view
// that loads it) and wires the actions; the registry then wakes every view
// it made (`awakeFromNib`), so self-configuring views (translated texts,
// decorations) set themselves up once their tree is complete.
//
// Builders register once, before first use: from the translation unit of
// the class that owns the nib (a NibRegistration object beside the class),
// or from a registration function the program calls at start-up.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

struct NibContents {
    std::vector<std::shared_ptr<View>> topLevelViews;
};

using NibBuilder = std::function<NibContents(Object& owner)>;

class NibRegistry {
public:
    static NibRegistry& shared();

    // A later registration under the same name replaces the earlier one.
    void registerNib(const std::string& name, NibBuilder builder);
    bool contains(const std::string& name) const;
    std::vector<std::string> names() const;
    // Builds the nib for `owner` and wakes its views; none when no nib has
    // that name.
    std::optional<NibContents> instantiate(const std::string& name, Object& owner) const;

private:
    NibRegistry() = default;
    std::map<std::string, NibBuilder> builders_;
};

struct NibRegistration {
    NibRegistration(const std::string& name, NibBuilder builder) {
        NibRegistry::shared().registerNib(name, std::move(builder));
    }
};

// Loads the nib `name` with `owner` as its owner and, when its first
// top-level object is a view, adds that view to `owner` pinned to all four
// edges ("H:|[childView]|", "V:|[childView]|") and returns it; else none.
std::shared_ptr<View> loadPinnedContent(View& owner, const std::string& name);

// Wakes a tree built in code as a nib would (each view, parents first).
void awakeFromNib(View& root);

}  // namespace ui
