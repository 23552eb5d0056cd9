// GraphFailure: the sentence each failing operation leaves, one row per
// operation and cause, and the empty reason after a success.
#include "FileSupport.h"
#include "TestSupport.h"

#include <Graph.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using graphtest::FreshBuffer;
using graphtest::files::Folder;
using graphtest::files::WriteFile;

// Provokes failures through the library's public calls and compares GraphFailure with the complete
// expected sentence. A table pairs each operation with its sentence, and the fixture runs it in a
// temporary folder made the current directory, then undoes what the operation left active. Helpers
// take the back buffer or the window away for one call, or build image headers that are just good
// enough to reach a chosen check. The reason is shared state that the next failure or success of a
// reporting operation replaces, so it has to be read before any cleanup.
const GraphPicture Dot{1, 1, {0x0000FF}};

// Runs the operation with no back buffer, as after the window has gone.
template <class Operation> void WithoutBuffer(Operation operation) {
    // Holds the real handle while the library sees none. The operation must return normally,
    // because only the second swap puts the handle back.
    HDC buffer = nullptr;
    {
        BufferGuard guard;
        std::swap(buffer, GraphState.BufferDC);
    }
    // The guard's block has ended, so the operation runs without this function holding the buffer
    // lock.
    operation();
    BufferGuard guard;
    std::swap(buffer, GraphState.BufferDC);
}

// Runs the operation as if the window were gone.
template <class Operation> void WithoutWindow(Operation operation) {
    // Only the recorded handle is cleared; the window itself is not destroyed, so the same handle
    // can be put back afterwards.
    const HWND window = CurrentWindow();
    SetCurrentWindow(nullptr);
    operation();
    SetCurrentWindow(window);
}

// A PNG whose header is sound and says width x height.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1A\n";
    // The explicit length is needed because the text begins with zero bytes and would otherwise be
    // empty.
    png += std::string("\0\0\0\x0DIHDR", 8);
    for (const std::uint32_t value : {width, height}) {
        // Writes four bytes, highest first: 20000 is 0x4E20 and becomes 00 00 4E 20.
        for (int shift = 24; shift >= 0; shift -= 8)
            png += static_cast<char>(value >> shift);
    }
    png += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    return png;
}

// A JPEG's start: its frame header (baseline, 3 components) saying
// width x height, and the header of a scan with no tables for it.
std::string JpegHeader(std::uint32_t width, std::uint32_t height) {
    std::string jpeg("\xFF\xD8\xFF\xC0\0\x11\x08", 7);
    // Height comes before width here, the reverse of PngHeader, and each takes two bytes, highest
    // first: 60000 is 0xEA60 and becomes EA 60. Values above 65535 would lose their upper bits.
    for (const std::uint32_t value : {height, width}) {
        jpeg += static_cast<char>(value >> 8);
        jpeg += static_cast<char>(value);
    }
    jpeg += std::string("\x03\x01\x11\0\x02\x11\0\x03\x11\0", 10);
    return jpeg + std::string("\xFF\xDA\0\x0C\x03\x01\0\x02\0\x03\0\0\x3F\0", 14);
}

// One failure and its wording. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct FailureCase {
    const char* name;
    // Fails in the test's own folder, the current directory.
    std::function<void()> operation;
    // Compared as a whole, so a change to the library's wording has to be made here too.
    std::string sentence;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

// Rows share no files, so a row that needs one writes it first. Several sentences carry worked
// numbers: SetZoom(8) turns the 640 x 480 canvas into 5120 x 3840, and 252 letters plus ".png"
// make a name of 256 characters, one over the limit.
const FailureCase failureCases[] = {
    {"LoadPictureMissingFile", [] { LoadPicture("walker.png"); },
     "LoadPicture: cannot open 'walker.png': the file does not exist"},
    {"LoadPictureMissingFolder", [] { LoadPicture(u8"no folder\\walker.png"); },
     "LoadPicture: cannot open 'no folder\\walker.png': the folder does not exist"},
    {"LoadPictureIllFormedUtf8", [] { LoadPicture(u8"bad\xFF.png"); },
     "LoadPicture: the path is not well-formed UTF-8"},
    {"LoadPictureNulInPath", [] { LoadPicture(std::string_view("a\0b.png", 7)); },
     "LoadPicture: the path holds a NUL character"},
    {"LoadPictureEmptyPath", [] { LoadPicture(""); }, "LoadPicture: the path is empty"},
    {"LoadPictureDevice", [] { LoadPicture("CON.png"); },
     "LoadPicture: 'CON.png' names a device, not a disk file"},
    {"LoadPictureFolder",
     [] {
         // A folder under a picture's name exists but cannot be opened as a file, which gives
         // another reason than a missing file. TearDown removes it.
         CreateDirectoryA("pictures.png", nullptr);
         LoadPicture("pictures.png");
     },
     "LoadPicture: cannot open 'pictures.png': access is denied"},
    {"LoadPictureEmptyFile",
     [] {
         WriteFile("empty.png", "");
         LoadPicture("empty.png");
     },
     "LoadPicture: the file is empty"},
    {"LoadPictureOtherFormat",
     [] {
         // The name says PNG but the bytes do not: the content decides the format, not the ending.
         WriteFile("animation.png", "GIF89a" + std::string(20, '\0'));
         LoadPicture("animation.png");
     },
     "LoadPicture: not a PNG, BMP or JPEG file"},
    {"LoadPictureJpegWithoutFrame",
     [] {
         // The sentence speaks of a JPEG although the file is named .png, because the first bytes
         // identify it. The data stops before any frame header.
         WriteFile("photo.png", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11));
         LoadPicture("photo.png");
     },
     "LoadPicture: the JPEG has no baseline or progressive frame header of 1 or 3 components "
     "before its first scan, or more than 256 scans"},
    {"LoadPictureCorruptPng",
     [] {
         // The signature is right, so the file counts as a PNG and is reported as corrupt, not as
         // another format.
         WriteFile("cut.png", "\x89PNG\r\n\x1A\n" + std::string(20, 'x'));
         LoadPicture("cut.png");
     },
     "LoadPicture: the file is corrupt"},
    {"LoadPictureOverTheLimits",
     [] {
         // Only 20000 pixels in all, but one side is over 16384, so this row tests the side limit
         // alone.
         WriteFile("wide.png", PngHeader(20000, 1));
         LoadPicture("wide.png");
     },
     "LoadPicture: the picture is larger than 16384 pixels on a side or 2^24 in all"},
    {"DecodePictureNoBytes", [] { DecodePicture(nullptr, 0); },
     "DecodePicture: there are no bytes to decode"},
    {"DecodePictureOverTheLimits",
     [] {
         // Both sides are allowed, but 5000 x 5000 is 25000000 pixels, more than 2^24 = 16777216.
         // No pixel data follows the header, so the size has to be judged before decoding or the
         // reason would be a corrupt file.
         const std::string png = PngHeader(5000, 5000);
         DecodePicture(png.data(), png.size());
     },
     "DecodePicture: the picture is larger than 16384 pixels on a side or 2^24 in all"},
    {"DecodePictureJpegOverTheLimits",
     [] {
         const std::string jpeg = JpegHeader(60000, 60000);
         DecodePicture(jpeg.data(), jpeg.size());
     },
     "DecodePicture: the picture is larger than 16384 pixels on a side or 2^24 in all"},
    {"DecodePictureCorruptJpeg",
     [] {
         // The size is small enough to pass the limits, so the failure comes from the filler bytes
         // after the scan header.
         const std::string jpeg = JpegHeader(16, 8) + std::string(16, '\x55') + "\xFF\xD9";
         DecodePicture(jpeg.data(), jpeg.size());
     },
     "DecodePicture: the file is corrupt"},
    {"DecodePictureCorruptData",
     [] {
         // A header within the limits followed by five letters where compressed data belongs, so
         // decoding starts and then fails.
         const std::string png = PngHeader(4, 4) + std::string("\0\0\0\x05IDATxxxxx", 13);
         DecodePicture(png.data(), png.size());
     },
     "DecodePicture: the file is corrupt"},
    {"GrabPictureNoSize", [] { GrabPicture(0, 0, 0, 5); },
     "GrabPicture: 0 x 5 is no picture's size: 1 to 16384 on a side, 2^24 pixels in all"},
    {"GrabPictureNoCanvas", [] { WithoutBuffer([] { GrabPicture(0, 0, 4, 4); }); },
     "GrabPicture: the canvas cannot be read: the window is gone or was never made"},
    {"SaveGraphNoCanvas", [] { WithoutBuffer([] { SaveGraph("canvas.png"); }); },
     "SaveGraph: there is no canvas to save: the window is gone or was never made"},
    {"SaveGraphOtherFormat", [] { SaveGraph("canvas.gif"); },
     "SaveGraph: 'canvas.gif' ends in neither .png nor .bmp"},
    {"SaveGraphMissingFolder", [] { SaveGraph(u8"no folder\\canvas.bmp"); },
     "SaveGraph: cannot make a new file beside 'no folder\\canvas.bmp': the folder does not "
     "exist"},
    {"ShowGraphNoWindow", [] { WithoutWindow([] { ShowGraph(); }); },
     "ShowGraph: there is no window: it was closed or never made"},
    {"SetZoomFactorOutOfRange", [] { SetZoom(9); }, "SetZoom: the factor 9 is not 1 to 8"},
    {"SetZoomTooLarge", [] { SetZoom(8); }, "SetZoom: 5120 x 3840 does not fit the work area"},
    {"SetScaledFullScreenNoWindow", [] { WithoutWindow([] { SetScaledFullScreen(true); }); },
     "SetScaledFullScreen: there is no window: it was closed or never made"},
    {"SetGraphSizeOutOfRange", [] { SetGraphSize(0, 480); },
     "SetGraphSize: 0 x 480 is no canvas size: 1 to 16384 on a side"},
    {"SetDisplayModeRefused", [] { SetDisplayMode(1234, 567, 0); },
     "SetDisplayMode: the display refused 1234 x 567: the display does not have that mode"},
    {"SetFullScreenRefused", [] { SetFullScreen(true); },
     "SetFullScreen: the display refused 640 x 480: the display does not have that mode"},
    {"CoverScreenNoWindow", [] { WithoutWindow([] { CoverScreen(); }); },
     "CoverScreen: there is no window: it was closed or never made"},
    {"ReadLineHidden", [] { ReadLine(0, 0, 10); },
     "ReadLine: the window is hidden or gone, so the line ended without Enter"},
    {"SavePictureEmpty", [] { SavePicture("empty.png", GraphPicture{}); },
     "SavePicture: the picture is empty"},
    {"SavePictureMalformed",
     [] {
         // Claims 2 x 2, which needs four pixels, but holds one.
         SavePicture("bad.png", GraphPicture{2, 2, {0}});
     },
     "SavePicture: the picture is malformed: it does not hold Width x Height pixels"},
    {"SavePictureDevice", [] { SavePicture("NUL.bmp", Dot); },
     "SavePicture: 'NUL.bmp' names a device, not a disk file"},
    {"SavePictureNameTooLong", [] { SavePicture(std::string(252, 'n') + ".png", Dot); },
     "SavePicture: the file name of '" + std::string(252, 'n') +
         ".png' is longer than 255 characters"},
    {"SavePictureOntoAFolder",
     [] {
         // The name is taken by a folder, so the sentence speaks of replacing it and not of making
         // a new file.
         CreateDirectoryA("taken.png", nullptr);
         SavePicture("taken.png", Dot);
     },
     "SavePicture: cannot replace 'taken.png': access is denied"},
    {"LoadSoundMissingFile", [] { LoadSound("beep.wav"); },
     "LoadSound: cannot open 'beep.wav': the file does not exist"},
    {"LoadSoundNotAWav",
     [] {
         // A RIFF header with nothing behind it: the file can be opened, so the reason is its
         // content.
         WriteFile("beep.wav", std::string("RIFF\x04\0\0\0WAVE", 12));
         LoadSound("beep.wav");
     },
     "LoadSound: 'beep.wav' is not a WAV file of a kind LoadSound reads, or it is truncated or "
     "its sizes disagree"},
    {"SaveSoundEmpty", [] { SaveSound("beep.wav", GraphSound{}); },
     "SaveSound: the sound is malformed: its rate, channels or sample count are outside the "
     "rules"},
    {"SaveSoundNoSamples",
     [] {
         // Rate and channels are valid here, so the missing samples are the reason. The row above,
         // with a default GraphSound, is called malformed instead, so the rules are checked before
         // emptiness.
         SaveSound("beep.wav", GraphSound{8000, 1, {}});
     },
     "SaveSound: the sound is empty"},
    {"SaveSoundDevice", [] { SaveSound("NUL.wav", ToneSound(440, 10)); },
     "SaveSound: 'NUL.wav' names a device, not a disk file"},
    {"StartSoundMalformed",
     [] {
         // One sample cannot fill both channels, so the sample count breaks the rules.
         StartSound(GraphSound{8000, 2, {0}}, false);
     },
     "StartSound: the sound is malformed: its rate, channels or sample count are outside the "
     "rules"},
    {"StartSoundEmpty",
     [] {
         StartSound(GraphSound{8000, 1, {}}, false);
     },
     "StartSound: the sound is empty"},
    {"StartSoundNoWindow", [] { WithoutWindow([] { StartSound(ToneSound(440, 10), false); }); },
     "StartSound: there is no window: it was closed or never made"},
    // The tests run where Wine finds no sound card (the sound tests give
    // their cases one through an ALSA configuration of their own).
    {"StartSoundNoAudioDevice", [] { StartSound(ToneSound(440, 10), false); },
     "StartSound: the audio device cannot be opened: there is no audio device"},
    {"BeginPictureNested",
     [] {
         // Succeeds and leaves a picture as the target, which makes the second call fail. TearDown
         // ends it.
         BeginPicture(2, 2);
         BeginPicture(Dot);
     },
     "BeginPicture: a picture is already the target"},
    {"BeginPictureNoSize", [] { BeginPicture(0, 5); },
     "BeginPicture: 0 x 5 is no picture's size: 1 to 16384 on a side, 2^24 pixels in all"},
    {"BeginPictureOverTheLimits", [] { BeginPicture(20000, 1); },
     "BeginPicture: 20000 x 1 is no picture's size: 1 to 16384 on a side, 2^24 pixels in all"},
    {"BeginPictureMalformedStart",
     [] {
         BeginPicture(GraphPicture{2, 2, {0}});
     },
     "BeginPicture: the picture is malformed: it does not hold Width x Height pixels"},
    {"EndPictureNoTarget", [] { EndPicture(); }, "EndPicture: no picture is the target"},
    {"FlipPictureMalformed",
     [] {
         FlipPicture(GraphPicture{2, 2, {0}}, true, false);
     },
     "FlipPicture: the picture is malformed: it does not hold Width x Height pixels"},
    {"TurnPictureMalformed",
     [] {
         // A negative side must be refused even though there are no pixels whose count could
         // disagree.
         TurnPicture(GraphPicture{-1, 0, {}}, 1);
     },
     "TurnPicture: the picture is malformed: it does not hold Width x Height pixels"},
    {"TurnPictureOverTheLimits",
     [] {
         // Holds exactly the 20000 pixels it claims, so it is well-formed and only the limit can
         // refuse it.
         TurnPicture(GraphPicture{20000, 1, std::vector<GraphColor>(20000)}, 1);
     },
     "TurnPicture: the picture is larger than 16384 pixels on a side or 2^24 in all"},
    {"ScalePictureFactorOutOfRange", [] { ScalePicture(Dot, 17); },
     "ScalePicture: the factor 17 is not 1 to 16"},
    {"ScalePictureResultOverTheLimits",
     [] {
         // The source is within the limits and 9 is an allowed factor, but 2000 * 9 = 18000 is
         // over 16384, so the result's size is what fails.
         ScalePicture(GraphPicture{2000, 1, std::vector<GraphColor>(2000)}, 9);
     },
     "ScalePicture: the result, 18000 x 9, is larger than 16384 pixels on a side or 2^24 in "
     "all"},
    {"CaptureConsoleNoWindow", [] { WithoutWindow([] { CaptureConsole(true); }); },
     "CaptureConsole: there is no window: it was closed or never made"},
    {"CaptureConsoleEndNoWindow", [] { WithoutWindow([] { CaptureConsole(false); }); },
     "CaptureConsole: there is no window: it was closed or never made"},
    {"ReadLineAtCursorHidden", [] { ReadLine(10); },
     "ReadLine: the window is hidden or gone, so the line ended without Enter"},
    {"ReadLineCaptured",
     [] {
         // The capture is left on when the operation returns. Ending it here would succeed and
         // empty the reason before the test reads it; TearDown ends it instead.
         CaptureConsole(true);
         ReadLine(0, 0, 10);
     },
     "ReadLine: the console is captured, so typed lines go to stdin"},
    {"ReadLineAtCursorCaptured",
     [] {
         CaptureConsole(true);
         ReadLine(10);
     },
     "ReadLine: the console is captured, so typed lines go to stdin"},
};

// In a folder of the test's own, made the current directory.
class Failure : public ::testing::TestWithParam<FailureCase> {
  protected:
    // Remembers the current directory before changing it. If the change fails, the fatal assertion
    // keeps the test body from running, so no case writes its files elsewhere.
    void SetUp() override {
        FreshBuffer();
        GetCurrentDirectoryW(MAX_PATH, before_);
        ASSERT_TRUE(SetCurrentDirectoryA((folder_ / "").c_str()));
    }
    void TearDown() override {
        // What a case began, after its sentence was read.
        EndPicture();
        // Like EndPicture above, this sets or empties the reason itself, so it may only run after
        // the test has read the sentence.
        CaptureConsole(false);
        StopSounds();
        // Must come before folder_ is destroyed, because Windows does not remove a directory that
        // is a process's current one.
        SetCurrentDirectoryW(before_);
        // Only the rows that make these folders leave them behind; for the others the call fails
        // and its result is ignored.
        RemoveDirectoryA((folder_ / "pictures.png").c_str());
        RemoveDirectoryA((folder_ / "taken.png").c_str());
    }

  private:
    Folder folder_{"graph-failure-"};
    wchar_t before_[MAX_PATH]{};
};

// Nothing may come between the two statements, since another reporting call would replace the
// reason.
TEST_P(Failure, SaysWhichOperationAndWhy) {
    GetParam().operation();
    EXPECT_EQ(GraphFailure(), GetParam().sentence);
}

INSTANTIATE_TEST_SUITE_P(Cases, Failure, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each operation that sets a reason empties it when it succeeds.
TEST_F(Failure, EmptyAfterEachOperationSucceeds) {
    // The order matters: LoadPicture reads the canvas.png that SaveGraph wrote, DecodePicture the
    // dot.bmp of SavePicture, LoadSound the beep.wav of SaveSound, and EndPicture ends what
    // BeginPicture began. CloseGraph comes last because the earlier rows need the graph open.
    const std::pair<const char*, std::function<void()>> successes[] = {
        {"SaveGraph", [] { EXPECT_TRUE(SaveGraph("canvas.png")); }},
        {"SavePicture", [] { EXPECT_TRUE(SavePicture(u8"dot.bmp", Dot)); }},
        {"LoadPicture", [] { EXPECT_EQ(LoadPicture("canvas.png").Width, 640); }},
        {"DecodePicture",
         [] {
             const std::optional<std::string> bytes = graphtest::files::ReadFile("dot.bmp");
             // Leaves only this lambda when it fails; the loop then goes on with its own check.
             ASSERT_TRUE(bytes);
             EXPECT_EQ(DecodePicture(bytes->data(), bytes->size()).Width, 1);
         }},
        {"GrabPicture", [] { EXPECT_EQ(GrabPicture(0, 0, 2, 2).Width, 2); }},
        {"SetZoom", [] { EXPECT_TRUE(SetZoom(1)); }},
        {"SetGraphSize", [] { EXPECT_TRUE(SetGraphSize(640, 480)); }},
        {"SaveSound", [] { EXPECT_TRUE(SaveSound("beep.wav", ToneSound(440, 10))); }},
        {"LoadSound", [] { EXPECT_EQ(LoadSound(u8"beep.wav").Samples.size(), 441u); }},
        {"BeginPicture", [] { EXPECT_TRUE(BeginPicture(Dot)); }},
        {"EndPicture", [] { EXPECT_EQ(EndPicture().Width, 1); }},
        {"FlipPicture", [] { EXPECT_EQ(FlipPicture(Dot, true, true).Width, 1); }},
        {"TurnPicture", [] { EXPECT_EQ(TurnPicture(Dot, 1).Width, 1); }},
        {"ScalePicture", [] { EXPECT_EQ(ScalePicture(Dot, 16).Width, 16); }},
        {"CaptureConsole", [] { EXPECT_TRUE(CaptureConsole(false)); }},
        {"CloseGraph", [] { EXPECT_TRUE(CloseGraph()); }},
    };
    for (const auto& [name, succeed] : successes) {
        SCOPED_TRACE(name);
        // Sets a reason before each row, so the empty string afterwards must come from the row's
        // own success and not from the one before.
        LoadPicture("walker.png");
        ASSERT_FALSE(GraphFailure().empty());
        succeed();
        EXPECT_EQ(GraphFailure(), "");
    }
}

// A sentence too long for its room is cut whole characters short of it.
TEST_F(Failure, LongSentenceIsCutBetweenCharacters) {
    // The single byte in front makes the numbers meet. "LoadPicture: cannot open '" is 26 bytes,
    // so with the a 27 are used, and the 4068 left of 4095 hold exactly 2034 two-byte characters.
    // The 3000 characters added below are far more than fit.
    std::u8string path = u8"a";
    for (int i = 0; i < 3000; ++i)
        path += u8"\u00E9";
    LoadPicture(path + u8".png");
    const std::string_view sentence = GraphFailure();
    ASSERT_EQ(sentence.size(), 4095u);
    EXPECT_TRUE(sentence.starts_with("LoadPicture: cannot open 'a\xC3\xA9"));
    // The last byte is the second half of a whole character. The cast is needed because a signed
    // char would compare as a negative number.
    EXPECT_EQ(static_cast<unsigned char>(sentence.back()), 0xA9);
}

// Operations that report no failure leave the last reason for the program to read.
TEST_F(Failure, KeptByOperationsThatCannotFail) {
    // Sets a known reason; the three drawing calls that follow must neither empty nor replace it.
    LoadPicture("walker.png");
    DrawLine(0, 0, 10, 10);
    WriteText(0, 0, "text");
    DrawPicture(0, 0, Dot);
    EXPECT_EQ(GraphFailure(), "LoadPicture: cannot open 'walker.png': the file does not exist");
}

} // namespace
