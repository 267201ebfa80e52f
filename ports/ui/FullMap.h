#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

#include "device/core/SnvSettings.h"

class FullMapList;

// One port of the summary: its input (name, filters, the mappers acting on it) and its output
// (name, filters), the padlocks of a host slot and the TRS type of a TRS jack.
class FullMapObject : public juce::Component
{
public:
    FullMapObject(FullMapList& list, int portIndex);

    void createUiFromSelectedProduct();
    void updatePortNameInput();
    void updatePortNameOutput();
    void updateFiltersInputs();
    void updateFiltersOutputs();
    void updateMappers();
    bool isMapperActiveAtIdx(int mapperIndex) const;
    void updateLockIcons();
    void updateSync24AndTrsLabels();
    void udpdateRouters() { repaint(); }
    void setInputColor(juce::Colour c);
    void setOutputColor(juce::Colour c);

    // Height that fits the mapper rows and the filter lists at this entry width.
    int wantedHeight(int width) const;
    int getPortIndex() const { return portIndex; }

    void resized() override;

private:
    // A label whose text wraps at word boundaries over as many lines as it needs.
    struct WrappedLabel : juce::Label
    {
        void paint(juce::Graphics& g) override;
        static juce::TextLayout layoutOf(const juce::Label& l, int width);
    };
    struct FilterGroup
    {
        juce::GroupComponent group;
        juce::Label channelsHeading, messagesHeading;
        WrappedLabel channels, messages;
    };
    struct MapperUi
    {
        int mapperIdx = 0;
        juce::Label number, src, dest, skip;
        std::array<juce::Label, 4> in, out; // status, channel, value 1, value 2
    };

    void setUpFilterGroup(FilterGroup& g, const juce::String& title, const juce::String& id);
    void createMapperUiAtMapperIdx(int mapperIdx);
    void layOutFilterGroup(FilterGroup& g, juce::Rectangle<int> area);
    static juce::Rectangle<int> filterGroupArea(int width, bool output);

    FullMapList& list;
    const int portIndex;
    juce::Label inputName, outputName;
    std::unique_ptr<juce::Button> inputButton, outputButton;
    FilterGroup inFilters, outFilters;
    juce::GroupComponent mappersGroup;
    std::array<juce::Label, 4> mapperHeadings;
    juce::Label noMapper;
    std::vector<std::unique_ptr<MapperUi>> mappers;
    juce::ImageButton inLock, outLock;
    juce::Label trsLabel, sync24Source, sync24Out;
    juce::Image locked, unlocked;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FullMapObject)
};

// Every port's entry stacked (MIDI side first, host slots after) with the routing drawn over them.
class FullMapList : public juce::Component
{
public:
    FullMapList();

    void rebuild();
    void refreshAll();
    int getIdxUiFromIdx(int portIndex) const;
    void updateHeightFromNbActiveMappers(int height, int portIndex);
    void drawFullRouting(juce::Graphics& g);

    void highlightInput(int portIndex);
    void highlightOutput(int portIndex);
    int getHighlightedInput() const { return highlightedInput; }
    int getHighlightedOutput() const { return highlightedOutput; }
    int entries() const { return (int)objects.size(); }
    FullMapObject* getObject(int portIndex) const;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void updateColours();

    std::vector<std::unique_ptr<FullMapObject>> objects;
    std::array<int, SnvCapacity::kPorts> heights{};
    int nbUsb = 0, nbMidi = 0;
    int highlightedInput = -1, highlightedOutput = -1;
    bool refreshing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FullMapList)
};

// Content of the summary window: the list in a vertical viewport.
class FullMap : public juce::Component
{
public:
    FullMap();

    void updateFullMapObjects();
    void updatePortNameAtIdx(int inOutIdx);
    void updateUsbHostPortNameAtIdx(int usbIdx);
    void userTriedToCloseWindow();
    FullMapList& getList() { return list; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::Viewport viewport;
    FullMapList list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FullMap)
};
