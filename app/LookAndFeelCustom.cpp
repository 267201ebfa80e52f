/*
 * Draws the app's controls with a fixed colour palette. Tabs, combo boxes, group outlines and
 * toggle buttons are painted directly. Label, group title and toggle text heights scale by the
 * ratio of the current top-level height to the initial main window height stored in
 * MidiController. When no controller exists, that initial height is 0 and every scaler falls back
 * to a fixed height. Sub-page tab bars are flagged through a property on the bar itself, so the
 * flag does not depend on this object, and the flag is read at paint time.
 */
#include "app/LookAndFeelCustom.h"

#include "device/core/MidiController.h"

namespace
{
// A bar that never had this property set reads it as a void var, which converts to false, so
// unmarked bars get the default tab style.
const juce::Identifier subPageTabBarProperty("qzSubPageTabBar");

// All scaled text heights are clamped at this upper bound; labels and group titles cannot go below
// minLabelHeight, and toggle text cannot go below minToggleTextHeight.
constexpr float minLabelHeight = 11.0f;
constexpr float maxTextHeight = 14.5f;
constexpr float minToggleTextHeight = 12.0f;
constexpr float groupTitleHeight = 13.0f;
constexpr float disabledOpacity = 0.4f;

juce::Font arialFont(float height)
{
    return juce::Font("Arial", height, juce::Font::plain);
}
} // namespace

LookAndFeelCustom::LookAndFeelCustom()
{
    setColour(juce::TooltipWindow::backgroundColourId, juce::Colour(tooltipBackgroundArgb));
    setColour(juce::TooltipWindow::textColourId, juce::Colour(tooltipTextArgb));
    setColour(juce::TooltipWindow::outlineColourId, juce::Colour(accentArgb));
}

void LookAndFeelCustom::setMainComponent(juce::Component* newMainComponent)
{
    mainComponent = newMainComponent;
}

void LookAndFeelCustom::markAsSubPageTabBar(juce::TabbedButtonBar& bar, bool isSubPageBar)
{
    bar.getProperties().set(subPageTabBarProperty, isSubPageBar);
    bar.repaint();
}

bool LookAndFeelCustom::isSubPageTabBar(const juce::TabbedButtonBar& bar)
{
    return static_cast<bool>(bar.getProperties()[subPageTabBarProperty]);
}

// ---- Font scaling -------------------------------------------------------------------------------

float LookAndFeelCustom::scaledLabelHeight(float labelHeight, float initialWindowHeight,
                                           float currentWindowHeight)
{
    // With H0 600 and a 13-high label, a 900-high window gives 19.5, which is clamped to 14.5. A
    // 450-high window gives 9.75, which is raised to 11.
    if (initialWindowHeight < 1.0f)
        return labelHeight;
    return juce::jlimit(minLabelHeight, maxTextHeight,
                        labelHeight * currentWindowHeight / initialWindowHeight);
}

float LookAndFeelCustom::scaledGroupTitleHeight(float initialWindowHeight, float currentWindowHeight)
{
    return scaledLabelHeight(groupTitleHeight, initialWindowHeight, currentWindowHeight);
}

float LookAndFeelCustom::scaledToggleTextHeight(float boxSide, float initialWindowHeight,
                                                float currentWindowHeight)
{
    // A 24-high button gives a box side of 18, and at the initial size 0.8 x 18 = 14.4 stays as
    // is. A 20-high button gives 11.2, which is raised to 12.
    if (initialWindowHeight < 1.0f)
        return maxTextHeight;
    return juce::jlimit(minToggleTextHeight, maxTextHeight,
                        currentWindowHeight / initialWindowHeight * 0.8f * boxSide);
}

int LookAndFeelCustom::toggleBoxSide(int buttonHeight)
{
    // A 10-high button would give 4, but the floor keeps the box at 8.
    return juce::jmax(8, buttonHeight - 6);
}

float LookAndFeelCustom::getInitialWindowHeight()
{
    // Painting must not create the device link; without one there is nothing to scale against.
    if (auto* controller = MidiController::getInstanceWithoutCreating())
        return controller->mainWindowSize[0];
    // A zero here makes every scaler return its fixed fallback height.
    return 0.0f;
}

float LookAndFeelCustom::getTopLevelHeight(const juce::Component& component)
{
    // The top-level component is normally the main window, so all components scale together by the
    // window's height rather than their own.
    if (auto* top = component.getTopLevelComponent())
        return static_cast<float>(top->getHeight());
    return static_cast<float>(component.getHeight());
}

// ---- Tabs ---------------------------------------------------------------------------------------

int LookAndFeelCustom::getTabButtonBestWidth(juce::TabBarButton& button, int /*tabDepth*/)
{
    auto& bar = button.getTabbedButtonBar();
    // The floor of 1 avoids dividing by zero on an empty bar. Tabs share the width evenly and any
    // remainder is dropped, for example 800 / 3 gives 266 per tab.
    const int numTabs = juce::jmax(1, bar.getNumTabs());
    return bar.getWidth() / numTabs;
}

void LookAndFeelCustom::drawTabButton(juce::TabBarButton& button, juce::Graphics& g, bool /*isMouseOver*/,
                                      bool /*isMouseDown*/)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    const bool front = button.isFrontTab();
    const float alpha = button.isEnabled() ? 1.0f : disabledOpacity;
    auto& bar = button.getTabbedButtonBar();

    juce::Colour textColour;
    // Sub-page bars draw no background, so only the text colour marks the front tab.
    if (isSubPageTabBar(bar))
    {
        textColour = front ? juce::Colour(accentArgb) : juce::Colours::white;
    }
    else
    {
        g.setColour(juce::Colour(front ? darkGreyArgb : lightGreyArgb));
        // Starting at x 1 and stopping one pixel short of the bottom leaves a thin gap between
        // neighbouring tab fills.
        g.fillRect(1, 0, width - 1, height - 1);
        textColour = front ? juce::Colours::white : juce::Colours::black;
    }

    g.setColour(textColour.withMultipliedAlpha(alpha));
    // Text height is 85% of the tab height, capped at 14.5, so the 30-deep main bar gets 14.5.
    g.setFont(arialFont(juce::jmin(maxTextHeight, 0.85f * static_cast<float>(height))));
    g.drawFittedText(button.getButtonText().trim(), 0, 0, width, height, juce::Justification::centred, 1);

    // The callback may be empty, in which case no tab is marked.
    if (isActiveMapperTab && isActiveMapperTab(button))
    {
        const float side = 0.14814815f * static_cast<float>(height);
        g.setColour(juce::Colour(activeMarkerArgb));
        g.drawRoundedRectangle(0.75510204f * static_cast<float>(width),
                               0.22222222f * static_cast<float>(height), side, side, side, side);
    }
}

// ---- Combo boxes and menus ----------------------------------------------------------------------

void LookAndFeelCustom::drawComboBox(juce::Graphics& g, int width, int height, bool /*isButtonDown*/,
                                     int buttonX, int /*buttonY*/, int buttonW, int buttonH,
                                     juce::ComboBox& box)
{
    const float outline = 2.0f;
    const auto bounds =
        juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    // Shrinking by half the stroke width keeps the 2-pixel outline inside the component's bounds.
    const auto body = bounds.reduced(outline * 0.5f);
    const float corner = 3.0f;

    g.setColour(juce::Colour(box.isEnabled() ? lightGreyArgb : disabledArgb));
    g.fillRoundedRectangle(body, corner);
    g.setColour(juce::Colour(darkGreyArgb));
    g.drawRoundedRectangle(body, corner, outline);
    // This separator line divides the text area from the arrow button.
    g.drawVerticalLine(buttonX, 0.0f, static_cast<float>(height));

    const float bx = static_cast<float>(buttonX);
    const float bw = static_cast<float>(buttonW);
    const float bh = static_cast<float>(buttonH);
    juce::Path arrow;
    // The triangle points down, spanning the middle three fifths of the button's width and running
    // from a quarter to three quarters of its height. buttonY is ignored, so the arrow assumes the
    // button starts at the top edge.
    arrow.addTriangle(bx + bw / 5.0f, bh / 4.0f, bx + bw / 2.0f, bh - bh / 4.0f, bx + bw - bw / 5.0f,
                      bh / 4.0f);

    juce::Colour arrowColour(darkGreyArgb);
    // An open popup takes priority over hover. Hover colours the arrow only on an enabled box, and
    // the hover colour is the translucent variant of the accent.
    if (box.isPopupActive())
        arrowColour = juce::Colour(accentArgb);
    else if (box.isEnabled() && box.isMouseOver(true))
        arrowColour = juce::Colour(accentHoverArgb);
    g.setColour(arrowColour);
    g.fillPath(arrow);
}

juce::Font LookAndFeelCustom::getComboBoxFont(juce::ComboBox& box)
{
    // The font is at most 14 high, shrinks to fit short boxes, and is narrowed to 90% width.
    return juce::Font(juce::jmin(14.0f, static_cast<float>(box.getHeight()))).withHorizontalScale(0.9f);
}

juce::Font LookAndFeelCustom::getPopupMenuFont()
{
    return juce::Font(15.0f);
}

// ---- Labels and groups --------------------------------------------------------------------------

juce::Colour LookAndFeelCustom::getLabelColour(juce::Label& label)
{
    // Labels without an explicit text colour are reported as white.
    if (label.isColourSpecified(juce::Label::textColourId))
        return label.findColour(juce::Label::textColourId);
    return juce::Colours::white;
}

juce::Font LookAndFeelCustom::getLabelFont(juce::Label& label)
{
    // This sets the label's own colour, so labels that never chose a colour are drawn white from
    // then on.
    if (!label.isColourSpecified(juce::Label::textColourId))
        label.setColour(juce::Label::textColourId, juce::Colours::white);

    const juce::Font own = label.getFont();
    const float initial = getInitialWindowHeight();
    // With no recorded initial height, the label keeps its own font unscaled.
    if (initial < 1.0f)
        return own;
    return own.withHeight(scaledLabelHeight(own.getHeight(), initial, getTopLevelHeight(label)));
}

void LookAndFeelCustom::drawGroupComponentOutline(juce::Graphics& g, int width, int height,
                                                  const juce::String& text,
                                                  const juce::Justification& position,
                                                  juce::GroupComponent& group)
{
    // The base class outline, with a title font that follows the window height.
    const float textH = scaledGroupTitleHeight(getInitialWindowHeight(), getTopLevelHeight(group));
    const float indent = 3.0f;
    const float textEdgeGap = 4.0f;
    // The corner radius is reduced below so the arcs fit in small groups.
    float cs = 5.0f;

    const juce::Font f(textH);

    const float x = indent;
    // The top edge of the outline sits just below the title's ascent, so the line runs through the
    // title's band rather than above it.
    const float y = f.getAscent() - 3.0f;
    const float w = juce::jmax(0.0f, static_cast<float>(width) - x * 2.0f);
    const float h = juce::jmax(0.0f, static_cast<float>(height) - y - indent);
    cs = juce::jmin(cs, w * 0.5f, h * 0.5f);
    const float cs2 = 2.0f * cs;

    // The title gap is the string width plus a 4-pixel gap on each side. It is clamped so it
    // cannot exceed the straight top edge. With w 200 and cs 5, the limit is 200 - 10 - 8 = 182.
    // An empty title leaves no gap.
    const float textW = text.isEmpty()
                            ? 0.0f
                            : juce::jlimit(0.0f, juce::jmax(0.0f, w - cs2 - textEdgeGap * 2.0f),
                                           static_cast<float>(f.getStringWidth(text)) + textEdgeGap * 2.0f);
    // The default placement is the left end of the top edge, after the corner and one gap.
    float textX = cs + textEdgeGap;

    if (position.testFlags(juce::Justification::horizontallyCentred))
        textX = cs + (w - cs2 - textW) * 0.5f;
    else if (position.testFlags(juce::Justification::right))
        textX = w - cs - textW - textEdgeGap;

    juce::Path p;
    // The path starts at the right end of the title gap, runs clockwise around all four corners,
    // and ends at the gap's left end. This leaves the top edge open behind the title.
    p.startNewSubPath(x + textX + textW, y);
    p.lineTo(x + w - cs, y);
    p.addArc(x + w - cs2, y, cs2, cs2, 0.0f, juce::MathConstants<float>::halfPi);
    p.lineTo(x + w, y + h - cs);
    p.addArc(x + w - cs2, y + h - cs2, cs2, cs2, juce::MathConstants<float>::halfPi,
             juce::MathConstants<float>::pi);
    p.lineTo(x + cs, y + h);
    p.addArc(x, y + h - cs2, cs2, cs2, juce::MathConstants<float>::pi, juce::MathConstants<float>::pi * 1.5f);
    p.lineTo(x, y + cs);
    p.addArc(x, y, cs2, cs2, juce::MathConstants<float>::pi * 1.5f, juce::MathConstants<float>::twoPi);
    p.lineTo(x + textX, y);

    // Disabled groups are drawn at half opacity, while tabs and toggles use disabledOpacity.
    const float alpha = group.isEnabled() ? 1.0f : 0.5f;

    g.setColour(group.findColour(juce::GroupComponent::outlineColourId).withMultipliedAlpha(alpha));
    g.strokePath(p, juce::PathStrokeType(2.0f));

    g.setColour(group.findColour(juce::GroupComponent::textColourId).withMultipliedAlpha(alpha));
    g.setFont(f);
    // The title is drawn from y 0 with its scaled height, inside the gap left in the path.
    g.drawText(text, juce::roundToInt(x + textX), 0, juce::roundToInt(textW), juce::roundToInt(textH),
               juce::Justification::centred, true);
}

// ---- Toggle buttons -----------------------------------------------------------------------------

void LookAndFeelCustom::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool /*isMouseOver*/,
                                         bool /*isMouseDown*/)
{
    const float alpha = button.isEnabled() ? 1.0f : disabledOpacity;
    // The box side follows the button height, so the text starts 4 pixels past a box that grows
    // with the button.
    const int s = toggleBoxSide(button.getHeight());
    const float sf = static_cast<float>(s);

    const juce::Colour textColour = button.isColourSpecified(juce::ToggleButton::textColourId)
                                        ? button.findColour(juce::ToggleButton::textColourId)
                                        : juce::Colours::white;
    g.setColour(textColour.withMultipliedAlpha(alpha));
    g.setFont(arialFont(scaledToggleTextHeight(sf, getInitialWindowHeight(), getTopLevelHeight(button))));
    // The text is allowed up to 10 lines, and the width is clamped at 0 for buttons narrower than
    // the box.
    g.drawFittedText(button.getButtonText(), s + 4, 0, juce::jmax(0, button.getWidth() - s - 4),
                     button.getHeight(), juce::Justification::centredLeft, 10);

    g.setColour(juce::Colours::white.withMultipliedAlpha(alpha));
    // The box is drawn from y 2 to s + 2, which is 4 pixels above the bottom of the button, since
    // s is the button height minus 6.
    g.drawRect(juce::Rectangle<float>(0.0f, 2.0f, sf, sf), 1.0f);

    const juce::Colour inside(button.getToggleState() ? accentArgb : lightGreyArgb);
    g.setColour(inside.withMultipliedAlpha(alpha));
    // The fill is inset 2 pixels inside the 1-pixel frame. It uses the accent colour when on and
    // light grey when off.
    g.fillRect(juce::Rectangle<float>(2.0f, 4.0f, sf - 4.0f, sf - 4.0f));
}
