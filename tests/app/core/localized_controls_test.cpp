/*
 * Checks how the localized controls turn nib keys into texts, and how the text field handles its
 * edit menu, floating label, frame layer and error label. For the translations, a hand-built nib
 * puts raw keys into controls, the registry instantiates it, and the results are compared with
 * what the loaded language table gives. The floating-label tests share one fixture with a window,
 * a field and a manual clock. They change the field, call layoutIfNeeded and only then read alpha,
 * frames and the animation log, because the label is brought up to date during layout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/localization_tool.h"
#include "app/core/localized_controls.h"
#include "platform/dispatch/clock.h"
#include "platform/ui/animation.h"
#include "platform/ui/nib.h"
#include "platform/ui/touch_driver.h"
#include "platform/ui/window.h"

namespace {

using quorin::UILocalizedButton;
using quorin::UILocalizedLabel;
using quorin::UILocalizedTextField;
namespace ControlStates = ui::ControlStates;

// A nib with keys where the texts go, as the screens' nibs have.
struct TranslatedNib : ui::Object {
    // Weak outlets: the view tree in the returned contents keeps the controls alive, so a test
    // must hold those contents while it reads them.
    ui::Weak<UILocalizedLabel> title, stranger, empty;
    ui::Weak<UILocalizedButton> button;
    ui::Weak<UILocalizedTextField> field, bare;

    // The cast is to a reference, so an owner of another type throws std::bad_cast instead of
    // leaving the outlets unset.
    static ui::NibContents build(ui::Object& ownerObject) {
        auto& owner = dynamic_cast<TranslatedNib&>(ownerObject);
        auto root = ui::make<ui::View>(ui::Rect{0, 0, 320, 480});
        auto title = ui::make<UILocalizedLabel>();
        title->setText("helpGrid");
        auto stranger = ui::make<UILocalizedLabel>();
        stranger->setText("no such key");
        // Never given a text, which keeps "no text" apart from "a text that is no key": the first
        // must stay nullopt, the second becomes an empty string.
        auto empty = ui::make<UILocalizedLabel>();
        auto button = ui::make<UILocalizedButton>();
        button->setTitle("languagesTitle", ControlStates::normal);
        // A real key in a second state shows that only the normal title is translated; this one
        // must come back as the key itself.
        button->setTitle("helpGrid", ControlStates::highlighted);
        auto field = ui::make<UILocalizedTextField>(ui::Rect{0, 0, 200, 44});
        field->setText("helpGrid");
        field->setPlaceholder("languagesTitle");
        auto bare = ui::make<UILocalizedTextField>(ui::Rect{0, 0, 200, 44});
        // The element type is spelled out because pointers to different control classes have no
        // common type to deduce. shared() then turns each plain pointer back into an owning one.
        for (ui::View* v : std::initializer_list<ui::View*>{title.get(), stranger.get(), empty.get(), button.get(),
                                                             field.get(), bare.get()})
            root->addSubview(v->shared());
        owner.title = title;
        owner.stranger = stranger;
        owner.empty = empty;
        owner.button = button;
        owner.field = field;
        owner.bare = bare;
        return {{root}};
    }
};

class Translation : public ::testing::Test {
protected:
    void SetUp() override {
        // Both steps must come before load: instantiate finds the builder by this name, and the
        // controls take their texts from the table in force while the nib loads.
        ui::NibRegistry::shared().registerNib("TranslatedNib", TranslatedNib::build);
        quorin::LocalizationTool().loadLanguageTable("en");
    }
    ui::NibContents load(TranslatedNib& owner) {
        return *ui::NibRegistry::shared().instantiate("TranslatedNib", owner);
    }
};

TEST_F(Translation, NibKeysBecomeTextsOfTheCurrentLanguageOnce) {
    TranslatedNib nib;
    auto contents = load(nib);
    const std::string grid = quorin::localizedText("helpGrid");
    const std::string languages = quorin::localizedText("languagesTitle");
    // An empty lookup would make a translated title look just like the unknown key's result, so
    // the comparisons below would prove nothing.
    ASSERT_FALSE(grid.empty());
    EXPECT_EQ(nib.title->text(), std::optional<std::string>(grid));
    EXPECT_EQ(nib.stranger->text(), std::optional<std::string>(""));  // not a key: empty
    EXPECT_FALSE(nib.empty->text());                                   // none stays none
    EXPECT_EQ(nib.button->title(ControlStates::normal), std::optional<std::string>(languages));
    EXPECT_EQ(nib.button->title(ControlStates::highlighted), std::optional<std::string>("helpGrid"));
    EXPECT_EQ(nib.field->text(), std::optional<std::string>(grid));
    EXPECT_EQ(nib.field->placeholder(), std::optional<std::string>(languages));
    EXPECT_EQ(nib.field->lblFloatPlaceholder->text(), std::optional<std::string>(languages));
    EXPECT_EQ(nib.bare->lblFloatPlaceholder->text(), std::optional<std::string>(" "));

    // A language loaded later reaches only nibs loaded afterwards.
    quorin::LocalizationTool().loadLanguageTable("de");
    EXPECT_EQ(nib.title->text(), std::optional<std::string>(grid));
    TranslatedNib again;
    auto second = load(again);
    EXPECT_EQ(again.title->text(), std::optional<std::string>("Raster"));
    // The table outlives the temporary tool that loaded it, so English is put back for whatever
    // runs next.
    quorin::LocalizationTool().loadLanguageTable("en");
}

TEST(UILocalizedTextField, EditMenuSwitchesRefuseTheirActionOnly) {
    // Pairs each menu action with a pointer to the member that switches it, so one loop can turn
    // off a single switch and ask about all six actions.
    struct Case { const char* action; bool UILocalizedTextField::*flag; } cases[] = {
        {"paste:", &UILocalizedTextField::isPasteEnabled},   {"select:", &UILocalizedTextField::isSelectEnabled},
        {"selectAll:", &UILocalizedTextField::isSelectAllEnabled}, {"copy:", &UILocalizedTextField::isCopyEnabled},
        {"cut:", &UILocalizedTextField::isCutEnabled},       {"delete:", &UILocalizedTextField::isDeleteEnabled},
    };
    auto window = ui::make<ui::Window>(ui::Rect{0, 0, 320, 480});
    auto field = ui::make<UILocalizedTextField>(ui::Rect{0, 0, 200, 44});
    window->addSubview(field);
    // Focus, some text and a filled pasteboard make the platform itself agree to all six actions.
    // Any refusal in the loop then comes from the switch.
    ASSERT_TRUE(field->becomeFirstResponder());
    field->insertText("text");
    ui::Pasteboard::general().setString("clip");
    for (const auto& c : cases) {
        EXPECT_TRUE(field->canPerformAction(c.action, nullptr)) << c.action;  // all on: the platform's answer
        // The raw pointer is needed because shared_ptr has no ->* operator.
        field.get()->*c.flag = false;
        for (const auto& other : cases)
            EXPECT_EQ(field->canPerformAction(other.action, nullptr), other.action != c.action) << c.action << " " << other.action;
        field.get()->*c.flag = true;
    }
    // Besides preparing the last check, this leaves the shared pasteboard without the test's
    // string.
    ui::Pasteboard::general().setString(std::nullopt);
    EXPECT_FALSE(field->canPerformAction("paste:", nullptr));  // the platform: nothing to paste
    field->resignFirstResponder();
}

class FloatingLabel : public ::testing::Test {
protected:
    void SetUp() override {
        window = ui::make<ui::Window>(ui::Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        field = ui::make<UILocalizedTextField>(ui::Rect{10, 10, 200, 44});
        field->setPlaceholder("Name");
        window->addSubview(field);
        field->layoutIfNeeded();
        // Drops the records made while setting up, so the log holds just what a test causes.
        ui::clearAnimationLog();
    }
    void TearDown() override { clock.drain(); }
    // Top of the text area within the field: 0 when nothing pushes the text down, belowLabelY
    // under a shown label.
    double plainY() const { return field->textRect(field->bounds()).y(); }
    // The text's top below a shown floating label, by the rule with this
    // field's numbers: label top 9, label height 12 (the 10-point system
    // font), gap 3, so 24; the 17-point text's line 21 high (rounded up) in
    // a 44-point field: 24 - (44 - 21) / 2 = 12.5, rounded up.
    static constexpr double belowLabelY = 13;
    // Checks the figures behind belowLabelY first, so a changed font metric or padding shows up by
    // itself and not as an unexplained 13. A failed ASSERT leaves only this helper; the calling
    // test goes on.
    void expectTheRuleInputs() const {
        ASSERT_EQ(field->paddingYFloatLabel, 9);
        ASSERT_EQ(field->lblFloatPlaceholder->frame().height(), 12);
        ASSERT_EQ(std::ceil(field->font().lineHeight()), 21);
    }

    // Declared first, so it exists before the window and field are made and is destroyed after
    // them.
    dispatch::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<UILocalizedTextField> field;
};

TEST_F(FloatingLabel, DefaultsShowsItOnlyForVisibleText) {
    // The hidden label rests one line height of its font down, while the shown one sits at
    // paddingYFloatLabel, so appearing is a move as well as a fade.
    const double hiddenTop = field->floatPlaceholderFont.lineHeight();
    for (const char* blank : {"", "   ", "\t "}) {
        field->setText(std::string(blank));
        field->layoutIfNeeded();
        EXPECT_EQ(field->lblFloatPlaceholder->alpha(), 0) << '"' << blank << '"';
        EXPECT_EQ(field->lblFloatPlaceholder->frame().y(), hiddenTop);
        // The text keeps the full height and loses just the left inset: 200 - 5 = 195 wide.
        EXPECT_EQ(field->textRect(field->bounds()), ui::Rect(5, 0, 195, 44));
    }

    // Being first responder matters here: it brings the animation and the active colour. The
    // loop's last text is then cleared so that the field holds exactly "A".
    ui::TouchDriver(*window).tap(*field);  // now the first responder
    field->setText(std::nullopt);
    field->insertText("A");
    field->layoutIfNeeded();
    const auto& shown = ui::animationLog().back();
    EXPECT_EQ(shown.duration, 0.3);
    EXPECT_EQ(shown.options, ui::AnimationOptions::beginFromCurrentState | ui::AnimationOptions::curveEaseOut);
    EXPECT_TRUE(shown.changed(field->lblFloatPlaceholder->layer(), "opacity"));
    // The label already has its final values although the clock has not moved; the 0.3 seconds are
    // only in the animation record.
    EXPECT_EQ(field->lblFloatPlaceholder->alpha(), 1);
    EXPECT_EQ(field->lblFloatPlaceholder->frame().y(), field->paddingYFloatLabel);
    EXPECT_EQ(field->lblFloatPlaceholder->textColor(), field->floatPlaceholderActiveColor);
    expectTheRuleInputs();
    EXPECT_EQ(plainY(), belowLabelY);

    field->resignFirstResponder();
    field->setText(std::string());
    // Counted after focus and text have changed, so that only records made by the layout itself
    // would show.
    std::size_t records = ui::animationLog().size();
    field->layoutIfNeeded();
    EXPECT_EQ(ui::animationLog().size(), records);  // not editing: no animation
    EXPECT_EQ(field->lblFloatPlaceholder->alpha(), 0);
    EXPECT_EQ(field->lblFloatPlaceholder->textColor(), field->floatPlaceholderColor);
}

TEST_F(FloatingLabel, AlwaysAndNeverOverrideTheText) {
    // An empty text would hide the label under the default status, so the label shown below is due
    // to this setting alone.
    field->floatingDisplayStatus = UILocalizedTextField::FloatingDisplayStatus::always;
    field->setText(std::string());
    field->layoutIfNeeded();
    EXPECT_EQ(field->lblFloatPlaceholder->alpha(), 1);
    expectTheRuleInputs();
    EXPECT_EQ(plainY(), belowLabelY);

    field->floatingDisplayStatus = UILocalizedTextField::FloatingDisplayStatus::never;
    field->setText("visible");
    field->layoutIfNeeded();
    EXPECT_EQ(field->lblFloatPlaceholder->alpha(), 0);
    EXPECT_EQ(plainY(), 0);

    // Without a placeholder the label holds one space, which is blank.
    auto bare = ui::make<UILocalizedTextField>(ui::Rect{0, 0, 200, 44});
    // Even "always" gives way when the label is blank: the text stays at the top instead of making
    // room for nothing.
    bare->floatingDisplayStatus = UILocalizedTextField::FloatingDisplayStatus::always;
    bare->setText("x");
    bare->layoutIfNeeded();
    EXPECT_EQ(bare->textRect(bare->bounds()).y(), 0);
}

TEST_F(FloatingLabel, LeftViewsPushTheTextAndLabelAlong) {
    field->setLeftView(ui::make<ui::View>(ui::Rect{0, 0, 20, 20}));
    field->leftViewMode = ui::TextFieldViewMode::always;
    field->setText("x");
    field->layoutIfNeeded();
    // The left view's width of 20 plus the usual inset of 5; the label must start at the same x as
    // the text.
    EXPECT_EQ(field->textRect(field->bounds()).x(), 25);
    EXPECT_EQ(field->lblFloatPlaceholder->frame().x(), 25);
    // The view is 20 by 20, but its slot takes the field's full height of 44.
    EXPECT_EQ(field->leftViewRect(field->bounds()), ui::Rect(0, 0, 20, 44));
    ui::Rect clear = field->clearButtonRect(field->bounds());
    EXPECT_EQ(clear.y(), (44 - clear.height()) / 2);
}

TEST_F(FloatingLabel, OwnFrameBorderStyleErrorsAndSize) {
    field->setBorderStyle(ui::TextBorderStyle::roundedRect);
    // The style set above is refused, since the field draws its frame with its own layer, checked
    // next.
    EXPECT_EQ(field->borderStyle(), ui::TextBorderStyle::none);

    auto& sublayers = field->layer().sublayers();
    ASSERT_FALSE(sublayers.empty());
    // The first sublayer is drawn behind the others, so the frame's white fill cannot cover the
    // text.
    EXPECT_EQ(sublayers.front(), field->dtLayer);
    EXPECT_EQ(field->dtLayer->cornerRadius(), 4.5);
    EXPECT_EQ(field->dtLayer->backgroundColor(), ui::Color::white());
    field->setFrame({10, 10, 240, 50});
    field->layoutIfNeeded();
    EXPECT_EQ(field->dtLayer->frame(), field->bounds());
    EXPECT_TRUE(field->dtLayer->animationKeys().empty());  // moved without implicit animation

    field->lblError->setText("wrong");
    field->lblError->setHidden(false);
    field->setText("typed");
    // Setting a text withdraws the error: the label is hidden again and its own text is dropped as
    // well.
    EXPECT_TRUE(field->lblError->isHidden());
    EXPECT_FALSE(field->lblError->text());

    ui::Size size = field->intrinsicContentSize();
    // A plain field of zero size supplies the platform's own height. The localized field adds the
    // label's top and height and a fixed padding to it.
    double platform = ui::TextField(ui::Rect{}).intrinsicContentSize().height;
    EXPECT_EQ(size.height, platform + field->paddingYFloatLabel + field->lblFloatPlaceholder->frame().height() +
                               UILocalizedTextField::paddingHeight);
}

TEST(IsBlank, OnlySpacesAndTabsAreBlank) {
    EXPECT_TRUE(quorin::isBlank(""));
    EXPECT_TRUE(quorin::isBlank(" \t "));
    EXPECT_FALSE(quorin::isBlank(" a "));
    // A newline counts as visible, so this is narrower than a general whitespace test.
    EXPECT_FALSE(quorin::isBlank("\n"));
}

}  // namespace
