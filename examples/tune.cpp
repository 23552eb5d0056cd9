// tune: a little tune made of tones, played in a loop while the window shows
// its notes, the one playing now in colour. The tune is one sound, built
// once from ToneSound's notes, so it loops without a gap. Any key ends it,
// and so does closing the window.
#include <Graph.h>

#include <cstdint>
#include <string>

namespace {

struct Note {
    const char* name;
    std::int32_t frequency;
};

// "Frere Jacques", twice over in the first bars.
constexpr Note Tune[] = {{"C", 262}, {"D", 294}, {"E", 330}, {"C", 262}, {"C", 262}, {"D", 294},
                         {"E", 330}, {"C", 262}, {"E", 330}, {"F", 349}, {"G", 392}, {"G", 392},
                         {"E", 330}, {"F", 349}, {"G", 392}, {"G", 392}};
constexpr std::int32_t NoteMs = 300;
constexpr std::int32_t Count = static_cast<std::int32_t>(std::size(Tune));
constexpr std::int32_t FramesPerSecond = 30;

GraphSound MakeTune() {
    GraphSound tune = ToneSound(Tune[0].frequency, NoteMs);
    for (std::int32_t i = 1; i < Count; ++i) {
        const GraphSound note = ToneSound(Tune[i].frequency, NoteMs);
        tune.Samples.insert(tune.Samples.end(), note.Samples.begin(), note.Samples.end());
    }
    return tune;
}

void DrawNotes(std::int32_t playing) {
    ClearGraph(0x302018);
    SetFontColor(0xE0E0E0);
    SelectFont("Arial", 28, 400, false, false, false, 0);
    WriteText(20, 20, "A looped tune; any key ends it.");
    SetPenColor(0x808080);
    for (std::int32_t line = 0; line < 5; ++line)
        DrawLine(20, 200 + 20 * line, 620, 200 + 20 * line);
    SetSolidBrush();
    for (std::int32_t i = 0; i < Count; ++i) {
        const std::int32_t x = 40 + 36 * i;
        // Higher notes sit higher on the staff.
        const std::int32_t y = 300 - (Tune[i].frequency - 200) / 2;
        const GraphColor colour = i == playing ? 0x40C0FF : 0xE0E0E0;
        SetBrushColor(colour);
        SetPenColor(colour);
        DrawEllipse(x, y, 10, 7);
        SetFontColor(colour);
        WriteText(x - 6, 330, Tune[i].name);
    }
}

} // namespace

int main() {
    ShowGraph();
    const std::int32_t voice = StartSound(MakeTune(), true);
    // The window follows the tune by the frames it has shown; without a
    // sound device it still shows the notes.
    std::int64_t frames = 0;
    while (GraphOpen() && !KeyPressed()) {
        const std::int64_t ms = frames * 1000 / FramesPerSecond;
        DrawNotes(voice ? static_cast<std::int32_t>(ms / NoteMs % Count) : -1);
        RefreshNow();
        WaitFrame(FramesPerSecond);
        ++frames;
    }
    StopSounds();
    CloseGraph();
    return 0;
}
