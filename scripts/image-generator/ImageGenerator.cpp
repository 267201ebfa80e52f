// Draws the program's embedded pictures (icons, logo and artwork) and writes them as PNG files.
//
//   qz-image-gen <output-directory> [<contact-sheet.png>]
//
// The optional contact sheet shows every picture on the program's background colour, which is
// how the light icons are meant to be seen.
//
// Everything is drawn with paths, including the lettering, so the output depends on no installed
// font and the same source always gives the same files.
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>
#include <vector>

namespace
{
// The four colours every painter draws with. `background` is also the base of the artwork gradient
// and the fill of the contact sheet.
const juce::Colour accent(0xFFEB663E);
const juce::Colour iconLight(0xFFE4E4E4);
const juce::Colour iconGrey(0xFF9A9A9A);
const juce::Colour background(0xFF323E44);

// Icons are designed on a 128 x 128 grid, the logo on 360 x 192 and the artwork on 512 x 512;
// each painter draws in its design units and is scaled to the output size.
struct ImageSpec
{
    // Written as a child of the output directory from the command line.
    const char* fileName;
    // `render` scales by `width / designWidth` and `height / designHeight`. A 1024-pixel artwork
    // on the 512 grid is drawn at factor 2, and a 128-pixel icon on the 128 grid at factor 1.
    int width, height;
    float designWidth, designHeight;
    // Draws in design units on a Graphics that already carries the scale. Transforms a painter
    // adds stay on that Graphics, which `render` creates afresh for each picture.
    std::function<void(juce::Graphics&)> paint;
};

// Curved joins and rounded ends, used both for visible strokes and for turning lettering centre
// lines into filled outlines.
juce::PathStrokeType roundStroke(float width)
{
    return juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// Leaves `colour` set on `g`, so fills that follow in the same painter keep it unless they set
// another.
void strokePath(juce::Graphics& g, const juce::Path& p, float width, juce::Colour colour)
{
    g.setColour(colour);
    g.strokePath(p, roundStroke(width));
}

// ---- Lettering --------------------------------------------------------------------------------
// A small monoline alphabet with a cap height of 1 and the baseline at y = 1; lower case letters
// have their x-height at y = 0.45.

struct Glyph
{
    // Unstroked centre lines in glyph units; `lettering` gives them their thickness.
    juce::Path path;
    // Distance to the next glyph's origin, before tracking, in cap-height units.
    float advance;
};

// Only the letters the pictures use have shapes. Any other character gives an empty path with an
// advance of 0.5, a blank gap.
Glyph makeGlyph(char c)
{
    Glyph glyph;
    auto& p = glyph.path;
    switch (c)
    {
    case 'O':
        p.addEllipse(0.0f, 0.0f, 0.9f, 1.0f);
        glyph.advance = 0.9f;
        break;
    case 'Q':
        p.addEllipse(0.0f, 0.0f, 0.9f, 1.0f);
        // The tail runs from inside the bowl to below the baseline, ending at y = 1.06.
        p.startNewSubPath(0.56f, 0.68f);
        p.lineTo(0.92f, 1.06f);
        glyph.advance = 0.92f;
        break;
    case 'R':
        p.startNewSubPath(0.0f, 1.0f);
        p.lineTo(0.0f, 0.0f);
        p.lineTo(0.3f, 0.0f);
        // The bowl: from the top of the stem, bulging out through control points at x = 0.66, back
        // to the stem's middle at y = 0.54.
        p.cubicTo(0.66f, 0.0f, 0.66f, 0.54f, 0.3f, 0.54f);
        p.lineTo(0.0f, 0.54f);
        // The leg starts where the bowl ends, so the two meet at (0.3, 0.54).
        p.startNewSubPath(0.3f, 0.54f);
        p.lineTo(0.62f, 1.0f);
        glyph.advance = 0.62f;
        break;
    case 'V':
        p.startNewSubPath(0.0f, 0.0f);
        p.lineTo(0.42f, 1.0f);
        p.lineTo(0.84f, 0.0f);
        glyph.advance = 0.84f;
        break;
    case 'W':
        p.startNewSubPath(0.0f, 0.0f);
        p.lineTo(0.27f, 1.0f);
        // The middle apex stops at y = 0.32 instead of reaching the cap height.
        p.lineTo(0.55f, 0.32f);
        p.lineTo(0.83f, 1.0f);
        p.lineTo(1.1f, 0.0f);
        glyph.advance = 1.1f;
        break;
    case 'z':
        // Top bar on the x-height, a diagonal down to the baseline, then the bottom bar.
        p.startNewSubPath(0.02f, 0.45f);
        p.lineTo(0.55f, 0.45f);
        p.lineTo(0.02f, 1.0f);
        p.lineTo(0.57f, 1.0f);
        glyph.advance = 0.57f;
        break;
    case 'y':
        p.startNewSubPath(0.0f, 0.45f);
        p.lineTo(0.35f, 1.0f);
        // The long stroke falls to y = 1.4 as the descender. The short stroke ends near where it
        // crosses the baseline.
        p.startNewSubPath(0.62f, 0.45f);
        p.lineTo(0.18f, 1.4f);
        glyph.advance = 0.62f;
        break;
    default:
        glyph.advance = 0.5f;
        break;
    }
    return glyph;
}

// The outline of a word in strokes of strokeWidth x capHeight, centred on (cx, cy) and shrunk to
// maxWidth when wider.
juce::Path lettering(const char* text, float capHeight, float strokeWidth, float tracking, float cx, float cy,
                     float maxWidth = 1.0e6f)
{
    // Glyphs are laid side by side in glyph units first, so one scale below sizes the whole word.
    juce::Path centreLines;
    float x = 0.0f;
    for (const char* c = text; *c != 0; ++c)
    {
        const Glyph glyph = makeGlyph(*c);
        centreLines.addPath(glyph.path, juce::AffineTransform::translation(x, 0.0f));
        // Tracking added after the last glyph adds no width, because only the bounds of the
        // stroked path are used below.
        x += glyph.advance + tracking;
    }
    // Turns glyph units into design units. For "ORV" the origins fall at 0, 1.14 and 2.0 and the V
    // ends at 2.84, so at a cap height of 96 the centre lines span about 272.6 units.
    centreLines.applyTransform(juce::AffineTransform::scale(capHeight));

    juce::Path outline;
    // The stroke width is a fraction of the cap height: 0.16 × 96 gives 15.36 units.
    roundStroke(strokeWidth * capHeight).createStrokedPath(outline, centreLines);
    const auto bounds = outline.getBounds();
    // Only ever shrinks. "Qz" at 150 with tracking 0.12 and stroke 0.14 spans about 1.75 glyph
    // units, roughly 262 units, over the 250 limit, so shrink is about 0.95.
    const float shrink = bounds.getWidth() > maxWidth ? maxWidth / bounds.getWidth() : 1.0f;
    // Moving the bounds' centre to the origin before scaling puts the centre exactly on (cx, cy)
    // whatever the shrink.
    outline.applyTransform(juce::AffineTransform::translation(-bounds.getCentreX(), -bounds.getCentreY())
                               .scaled(shrink)
                               .translated(cx, cy));
    return outline;
}

// ---- Icons (128 x 128 design grid) --------------------------------------------------------------

void paintAudioConnector(juce::Graphics& g)
{
    // A quarter-inch jack plug on its cable, lying diagonally.
    g.addTransform(juce::AffineTransform::rotation(-juce::MathConstants<float>::pi / 4.0f, 64.0f, 64.0f));
    // Colour for the fills below; `strokePath` sets the same colour again.
    g.setColour(iconLight);

    // The cable runs along y = 64 into the body's left edge at x = 26. The rotation is about (64,
    // 64), so it turns the whole plug around the icon's centre.
    juce::Path cable;
    cable.startNewSubPath(-6.0f, 64.0f);
    cable.lineTo(26.0f, 64.0f);
    strokePath(g, cable, 8.0f, iconLight);

    juce::Path body;
    body.addRoundedRectangle(26.0f, 48.0f, 38.0f, 32.0f, 6.0f);
    g.fillPath(body);
    // The collar fills part of the gap between the body, which ends at x = 64, and the sleeve at x
    // = 76.
    g.fillRoundedRectangle(66.0f, 53.0f, 8.0f, 22.0f, 2.0f);

    // Sleeve, ring and tip, separated by the insulating bands.
    g.fillRect(76.0f, 57.0f, 22.0f, 14.0f);
    // The unpainted gaps at x = 98–102 and 110–114 are the insulating bands.
    g.fillRect(102.0f, 57.0f, 8.0f, 14.0f);
    juce::Path tip;
    tip.startNewSubPath(114.0f, 57.0f);
    tip.lineTo(118.0f, 57.0f);
    // The control point at x = 128 rounds the tip, so it reaches x = 123 at y = 64.
    tip.quadraticTo(128.0f, 64.0f, 118.0f, 71.0f);
    tip.lineTo(114.0f, 71.0f);
    tip.closeSubPath();
    g.fillPath(tip);
}

void paintPencil(juce::Graphics& g, juce::Colour colour)
{
    // The rotation stays on `g` for the rest of this painter; the next picture gets a new
    // Graphics.
    g.addTransform(juce::AffineTransform::rotation(-juce::MathConstants<float>::pi / 4.0f, 64.0f, 64.0f));

    juce::Path outline;
    outline.startNewSubPath(30.0f, 52.0f);
    outline.lineTo(90.0f, 52.0f);
    outline.lineTo(116.0f, 64.0f);
    outline.lineTo(90.0f, 76.0f);
    outline.lineTo(30.0f, 76.0f);
    outline.closeSubPath();
    // Eraser end.
    outline.addRoundedRectangle(12.0f, 52.0f, 18.0f, 24.0f, 5.0f);
    // Where the wood is sharpened.
    outline.startNewSubPath(90.0f, 52.0f);
    outline.lineTo(90.0f, 76.0f);
    strokePath(g, outline, 6.0f, colour);

    juce::Path lead;
    // The lead shares the point (116, 64) with the sharpened cone and fills its front part.
    lead.addTriangle(104.0f, 58.5f, 116.0f, 64.0f, 104.0f, 69.5f);
    g.setColour(colour);
    g.fillPath(lead);
}

void paintPadlock(juce::Graphics& g, bool locked)
{
    juce::Path shackle;
    if (locked)
    {
        // Both legs end at y = 60, below the body's top edge at y = 58, so the shackle disappears
        // into the body.
        shackle.startNewSubPath(42.0f, 60.0f);
        shackle.lineTo(42.0f, 40.0f);
        // With the arc's angles clockwise from twelve o'clock, -halfPi to halfPi at radius 22 is
        // the upper half circle from (42, 40) to (86, 40). It joins the leg already drawn.
        shackle.addCentredArc(64.0f, 40.0f, 22.0f, 22.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                              juce::MathConstants<float>::halfPi);
        shackle.lineTo(86.0f, 60.0f);
    }
    else
    {
        // Raised: the left leg stays in the body, the right one is lifted out of it.
        shackle.startNewSubPath(42.0f, 60.0f);
        shackle.lineTo(42.0f, 26.0f);
        shackle.addCentredArc(64.0f, 26.0f, 22.0f, 22.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                              juce::MathConstants<float>::halfPi);
        // The right leg ends at y = 40, above the body's top at y = 58, so it stands visibly free
        // of the body.
        shackle.lineTo(86.0f, 40.0f);
    }
    strokePath(g, shackle, 10.0f, iconLight);

    juce::Path body;
    body.addRoundedRectangle(26.0f, 58.0f, 76.0f, 58.0f, 9.0f);
    // Keyhole, cut out of the body.
    body.addEllipse(57.0f, 74.0f, 14.0f, 14.0f);
    body.addRoundedRectangle(60.5f, 82.0f, 7.0f, 20.0f, 3.0f);
    // Even-odd filling lets the shapes added inside the body cut into it instead of merging with
    // it.
    body.setUsingNonZeroWinding(false);
    g.setColour(iconLight);
    g.fillPath(body);
}

void paintArrowDown(juce::Graphics& g)
{
    juce::Path arrow;
    arrow.startNewSubPath(50.0f, 12.0f);
    arrow.lineTo(78.0f, 12.0f);
    arrow.lineTo(78.0f, 64.0f);
    arrow.lineTo(106.0f, 64.0f);
    arrow.lineTo(64.0f, 114.0f);
    arrow.lineTo(22.0f, 64.0f);
    arrow.lineTo(50.0f, 64.0f);
    arrow.closeSubPath();
    g.setColour(iconLight);
    g.fillPath(arrow);
    // Stroking the filled arrow in its own colour rounds its corners and widens every edge by 3
    // units.
    strokePath(g, arrow, 6.0f, iconLight);
}

void paintBluetooth(juce::Graphics& g)
{
    juce::Path oval;
    // A corner radius of 36 is half the width of 72, so both ends are full semicircles.
    oval.addRoundedRectangle(28.0f, 10.0f, 72.0f, 108.0f, 36.0f);
    strokePath(g, oval, 6.0f, iconLight);

    juce::Path rune;
    // One stroke traces the rune: lower diagonal, down to the bottom point, up the spine, then
    // across to the upper left.
    rune.startNewSubPath(46.0f, 44.0f);
    rune.lineTo(82.0f, 80.0f);
    rune.lineTo(64.0f, 98.0f);
    rune.lineTo(64.0f, 30.0f);
    rune.lineTo(82.0f, 48.0f);
    rune.lineTo(46.0f, 84.0f);
    strokePath(g, rune, 8.0f, iconLight);
}

void paintClipboard(juce::Graphics& g)
{
    juce::Path board;
    board.addRoundedRectangle(26.0f, 22.0f, 76.0f, 96.0f, 8.0f);
    strokePath(g, board, 7.0f, iconLight);

    g.setColour(iconLight);
    g.fillRoundedRectangle(44.0f, 10.0f, 40.0f, 22.0f, 6.0f);

    juce::Path lines;
    for (const float y : {54.0f, 72.0f, 90.0f})
    {
        lines.startNewSubPath(44.0f, y);
        // The lines at y = 54 and 72 run to x = 84; the last one, at y = 90, stops at x = 70.
        lines.lineTo(y < 80.0f ? 84.0f : 70.0f, y);
    }
    strokePath(g, lines, 6.0f, iconLight);
}

void paintMidiDin(juce::Graphics& g)
{
    juce::Path ring;
    ring.addEllipse(12.0f, 12.0f, 104.0f, 104.0f);
    strokePath(g, ring, 7.0f, iconLight);

    // Five pins on a half circle, the locating notch opposite them.
    g.setColour(iconLight);
    for (int i = 0; i < 5; ++i)
    {
        // Angles pi to 2·pi in steps of pi/4. With y pointing down, i = 0 sits at (32, 64), i = 2
        // at the top (64, 32) and i = 4 at (96, 64).
        const float angle = juce::MathConstants<float>::pi * (1.0f + static_cast<float>(i) / 4.0f);
        const float px = 64.0f + 32.0f * std::cos(angle);
        const float py = 64.0f + 32.0f * std::sin(angle);
        g.fillEllipse(px - 7.0f, py - 7.0f, 14.0f, 14.0f);
    }
    // The notch is centred on x = 64 and ends at y = 114, inside the ring's radius of 52.
    g.fillRoundedRectangle(56.0f, 94.0f, 16.0f, 20.0f, 3.0f);
}

void paintUsbA(juce::Graphics& g)
{
    juce::Path shell;
    shell.addRoundedRectangle(14.0f, 38.0f, 100.0f, 52.0f, 5.0f);
    strokePath(g, shell, 7.0f, iconLight);

    g.setColour(iconLight);
    g.fillRect(28.0f, 52.0f, 72.0f, 14.0f);
    // Contacts start at x = 34, 51, 68 and 85; the last ends at 94, inside the tongue's span of
    // 28–100.
    for (int i = 0; i < 4; ++i)
        g.fillRect(34.0f + 17.0f * static_cast<float>(i), 70.0f, 9.0f, 6.0f);
}

void paintUsbC(juce::Graphics& g)
{
    juce::Path shell;
    // A radius of 22 is half the height of 44, giving round ends. The slot below uses half its
    // height of 12 the same way.
    shell.addRoundedRectangle(12.0f, 42.0f, 104.0f, 44.0f, 22.0f);
    strokePath(g, shell, 7.0f, iconLight);

    g.setColour(iconLight);
    g.fillRoundedRectangle(36.0f, 58.0f, 56.0f, 12.0f, 6.0f);
}

// ---- Logo (360 x 192 design grid) ---------------------------------------------------------------

void paintOrvLogo(juce::Graphics& g)
{
    g.setColour(accent);
    // No maxWidth is given, so the wordmark is never shrunk. About 272.6 units of centre lines
    // plus a 15.36 stroke is roughly 288, within the width of 360.
    g.fillPath(lettering("ORV", 96.0f, 0.16f, 0.24f, 180.0f, 84.0f));

    // A short light rule under the wordmark.
    g.setColour(iconLight);
    // Spans x = 70–290, centred on 180 like the wordmark.
    g.fillRoundedRectangle(70.0f, 160.0f, 220.0f, 8.0f, 4.0f);
}

// ---- Artwork (512 x 512 design grid) ------------------------------------------------------------

void paintArtwork(juce::Graphics& g, const char* word, juce::Colour letters, juce::Colour ring)
{
    // A vertical gradient from a lighter background at the top to a darker one at y = 512.
    g.setGradientFill(juce::ColourGradient(background.brighter(0.25f), 0.0f, 0.0f, background.darker(0.55f),
                                           0.0f, 512.0f, false));
    g.fillRect(0.0f, 0.0f, 512.0f, 512.0f);

    juce::Path circle;
    // Centred on (256, 240) with radius 180, the same centre as the word.
    circle.addEllipse(76.0f, 60.0f, 360.0f, 360.0f);
    strokePath(g, circle, 16.0f, ring);

    g.setColour(letters);
    // The limit of 250 keeps the word well inside the ring's 360-unit diameter; "Qz" is shrunk by
    // about 0.95 to meet it.
    g.fillPath(lettering(word, 150.0f, 0.14f, 0.12f, 256.0f, 240.0f, 250.0f));

    g.setColour(accent);
    // At y = 462 the small wordmark sits below the ring, whose outer edge reaches y = 428.
    g.fillPath(lettering("ORV", 34.0f, 0.16f, 0.26f, 256.0f, 462.0f));
}

std::vector<ImageSpec> imageSpecs()
{
    // Icons are rendered at their design size, so their scale is 1.
    const auto icon = [](const char* name, std::function<void(juce::Graphics&)> paint)
    { return ImageSpec{name, 128, 128, 128.0f, 128.0f, std::move(paint)}; };
    const auto artwork =
        [](const char* name, int size, const char* word, juce::Colour letters, juce::Colour ring)
    {
        // Capturing by value gives each painter its own word and colours after this lambda
        // returns. The word points to a string literal, which stays alive.
        return ImageSpec{name,   size,   size,
                         512.0f, 512.0f, [=](juce::Graphics& g) { paintArtwork(g, word, letters, ring); }};
    };

    // This order is both the order of writing and the order of cells on the contact sheet.
    return {
        icon("audioconn.png", paintAudioConnector),
        icon("pencilGrey.png", [](juce::Graphics& g) { paintPencil(g, iconGrey); }),
        icon("locked.png", [](juce::Graphics& g) { paintPadlock(g, true); }),
        icon("unlocked.png", [](juce::Graphics& g) { paintPadlock(g, false); }),
        icon("arrowDown.png", paintArrowDown),
        icon("bluetooth.png", paintBluetooth),
        ImageSpec{"orvLogo.png", 360, 192, 360.0f, 192.0f, paintOrvLogo},
        icon("copyClipboard.png", paintClipboard),
        artwork("ItunesArtworkQz.png", 512, "Qz", juce::Colours::white, accent),
        artwork("ItunesArtworkQz2x.png", 1024, "Qz", juce::Colours::white, accent),
        artwork("ItunesArtworkWy.png", 512, "Wy", accent, iconLight),
        artwork("ItunesArtworkWy2x.png", 1024, "Wy", accent, iconLight),
        icon("mididin.png", paintMidiDin),
        icon("usba.png", paintUsbA),
        icon("usbc.png", paintUsbC),
        icon("pencil.png", [](juce::Graphics& g) { paintPencil(g, iconLight); }),
    };
}

juce::Image render(const ImageSpec& spec)
{
    // Cleared to transparent, and ARGB, so the PNG keeps an alpha channel around the shapes.
    juce::Image image(juce::Image::ARGB, spec.width, spec.height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    // The scale is set before painting so every painter works in its design units.
    g.addTransform(juce::AffineTransform::scale(static_cast<float>(spec.width) / spec.designWidth,
                                                static_cast<float>(spec.height) / spec.designHeight));
    spec.paint(g);
    return image;
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream png;
    // If encoding fails, the function returns false and leaves the file untouched.
    if (!juce::PNGImageFormat().writeImageToStream(image, png))
        return false;
    return file.replaceWithData(png.getData(), png.getDataSize());
}
} // namespace

// Every picture in a cell of 160 x 160 on the background colour, in a row of six.
juce::Image contactSheet(const std::vector<juce::Image>& images)
{
    const int cell = 160, columns = 6;
    // Rounds up: 16 pictures in rows of six give 3 rows.
    const int rows = (static_cast<int>(images.size()) + columns - 1) / columns;
    // RGB without alpha, since the background fill covers the whole sheet.
    juce::Image sheet(juce::Image::RGB, cell * columns, cell * rows, true, juce::SoftwareImageType());
    juce::Graphics g(sheet);
    g.fillAll(background);
    for (size_t i = 0; i < images.size(); ++i)
    {
        // Picture i goes to column i % 6 and row i / 6. `reduced(16)` leaves 128 × 128, into which
        // a 1024 artwork is scaled down and the 360 × 192 logo fits as about 128 × 68.
        const auto area = juce::Rectangle<int>(static_cast<int>(i % columns) * cell,
                                               static_cast<int>(i / columns) * cell, cell, cell)
                              .reduced(16)
                              .toFloat();
        g.drawImage(images[i], area, juce::RectanglePlacement::centred);
    }
    return sheet;
}

int main(int argc, char* argv[])
{
    // Exit code 2 means wrong usage; 1, below, means a file could not be made.
    if (argc != 2 && argc != 3)
    {
        std::cerr << "usage: qz-image-gen <output-directory> [<contact-sheet.png>]\n";
        return 2;
    }

    // A relative path is taken from the working directory; an absolute one is used as it stands.
    const juce::File directory = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    // This also succeeds when the directory already exists.
    if (!directory.createDirectory())
    {
        std::cerr << "cannot create " << directory.getFullPathName() << "\n";
        return 1;
    }

    int failures = 0;
    std::vector<juce::Image> images;
    for (const auto& spec : imageSpecs())
    {
        // The image is kept even if its file fails, so the contact sheet still shows every
        // picture.
        images.push_back(render(spec));
        if (writePng(images.back(), directory.getChildFile(spec.fileName)))
        {
            std::cout << "wrote " << spec.fileName << " (" << spec.width << "x" << spec.height << ")\n";
        }
        else
        {
            std::cerr << "failed to write " << spec.fileName << "\n";
            ++failures;
        }
    }
    if (argc == 3)
    {
        const juce::File sheet = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);
        // The sheet is built only after every picture is rendered; failing to write it counts as
        // one more failure.
        if (!writePng(contactSheet(images), sheet))
        {
            std::cerr << "failed to write " << sheet.getFullPathName() << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
