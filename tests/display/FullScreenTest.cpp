/*
 * Checks how SetFullScreen and its neighbours drive the platform's display-change call and what
 * happens to the window and its buffer. The LibraryCalls fixture swaps the executable's import
 * slot for RecordingChange, so a test picks trialAnswer or changeAnswer, calls the library, then
 * reads the recorded calls. Those three variables are global, so SetUp resets them before a test
 * body runs, and some tests clear the calls midway to look at one step alone. The last test runs
 * without the swap and skips itself where the real display would accept 640 x 480.
 */
#include "RecordingChange.h"
#include "TestSupport.h"

#include <cstring>
#include <vector>

namespace {

using namespace displaytest;
using graphtest::BufferSize;

// --- The library's own calls, seen through its import of the platform call ---

// Points the executable's import of user32!ChangeDisplaySettingsA at the
// recording fake while it lives, so the library's real code paths can be
// watched without the display ever changing.
class ImportedChange {
  public:
    // With no slot found nothing is written and active() stays false, which SetUp turns into a
    // failure before a test body can reach the real display.
    ImportedChange() : slot_(FindSlot()) {
        if (!slot_)
            return;
        // Saved before the overwrite, since the destructor has no other source for the real
        // address.
        original_ = *slot_;
        Write(reinterpret_cast<void*>(&RecordingChange));
    }
    ~ImportedChange() {
        if (slot_)
            Write(original_);
    }
    // A copy would put the real address back when the first of the two died, while the other still
    // relied on the fake.
    ImportedChange(const ImportedChange&) = delete;
    ImportedChange& operator=(const ImportedChange&) = delete;
    bool active() const { return slot_ != nullptr; }

  private:
    // Walks the import table of the running executable from the DOS header to the NT headers to
    // the import directory, and returns the slot through which this module calls the function. A
    // DLL has its own table, so calls made from one would not be seen. Null means that the
    // function is not imported by name from user32.dll.
    static void** FindSlot() {
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
        const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports =
            nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        // A zeroed descriptor ends the table, so a Name of 0 stops the walk.
        for (auto* module =
                 reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             module->Name; ++module) {
            if (_stricmp(reinterpret_cast<char*>(base + module->Name), "user32.dll") != 0)
                continue;
            // The loader overwrites FirstThunk with addresses, while OriginalFirstThunk still
            // leads to the names. Both arrays share their order, so they must advance together.
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                // An ordinal import holds a number instead of an offset to a name, so following it
                // would read a wrong address.
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                    continue;
                const auto* byName =
                    reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name),
                                "ChangeDisplaySettingsA") == 0)
                    return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
        return nullptr;
    }

    // The page of the import table may be read-only, so it is made writable for this one store and
    // then gets its former protection back.
    void Write(void* value) {
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
        *slot_ = value;
        // VirtualProtect fails without a place for the old protection, so the variable serves
        // again as that output.
        VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    }

    void** slot_;
    void* original_ = nullptr;
};

RECT WindowRect() {
    RECT rect{};
    GetWindowRect(GraphState.WindowHandle, &rect);
    return rect;
}

::testing::AssertionResult SameRect(const RECT& a, const RECT& b) {
    if (EqualRect(&a, &b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.left << "," << a.top << "," << a.right << "," << a.bottom << ") vs ("
           << b.left << "," << b.top << "," << b.right << "," << b.bottom << ")";
}

// Being a member, change_ is in place before SetUp and is lifted only when the fixture is
// destroyed, so it covers the whole test body.
class LibraryCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(change_.active()) << "no import of ChangeDisplaySettingsA to watch";
        calls.clear();
        trialAnswer = DISP_CHANGE_SUCCESSFUL;
        changeAnswer = DISP_CHANGE_SUCCESSFUL;
        startRect_ = WindowRect();
    }
    ImportedChange change_;
    RECT startRect_{};
};

TEST_F(LibraryCalls, FullScreenAsksForClientSizeAndCoversCurrentScreen) {
    ASSERT_TRUE(SetFullScreen(true));
    ASSERT_EQ(calls.size(), 2u);
    for (const DisplayCall& call : calls) {
        EXPECT_EQ(call.width, 640u);
        EXPECT_EQ(call.height, 480u);
        // The sum of DM_PELSWIDTH (0x80000) and DM_PELSHEIGHT (0x100000): only the size is
        // requested, and the colour depth is left out.
        EXPECT_EQ(call.fields, 0x180000u);
        EXPECT_EQ(call.bits, 0u);
    }
    EXPECT_EQ(calls[0].flags, Trial);
    EXPECT_EQ(calls[1].flags, Change);

    // The fake left the screen as it was, so covering it means its full size.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_TRUE(SameRect(WindowRect(), RECT{0, 0, screenWidth, screenHeight}));
    EXPECT_EQ(GraphWidth(), screenWidth);
    EXPECT_EQ(GraphHeight(), screenHeight);
    EXPECT_EQ(GraphState.ScreenWidth, screenWidth);
    EXPECT_EQ(GraphState.ScreenHeight, screenHeight);
    const SIZE buffer = BufferSize();
    EXPECT_EQ(buffer.cx, screenWidth) << "the buffer was not rebuilt before SetFullScreen returned";
    EXPECT_EQ(buffer.cy, screenHeight);

    // The canvas now has the screen's size, so a second request must ask for that and not for 640
    // x 480 again.
    calls.clear();
    ASSERT_TRUE(SetFullScreen(true));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].width, static_cast<DWORD>(screenWidth));
    EXPECT_EQ(calls[0].height, static_cast<DWORD>(screenHeight));
}

TEST_F(LibraryCalls, RefusedModeLeavesWindowAlone) {
    trialAnswer = DISP_CHANGE_BADMODE;
    EXPECT_FALSE(SetFullScreen(true));
    // The refused trial must be the last word: no real change may follow it.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].flags, Trial);
    EXPECT_TRUE(SameRect(WindowRect(), startRect_));
    EXPECT_EQ(GraphHeight(), 480);
}

// At zoom 2 the mode asked for is the canvas's size, not the client area's.
TEST_F(LibraryCalls, AGrantedModeReturnsTheViewToZoom1) {
    ASSERT_TRUE(SetZoom(2));
    ASSERT_TRUE(SetFullScreen(true));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].width, 640u);
    EXPECT_EQ(calls[0].height, 480u);
    EXPECT_EQ(GraphZoom(), 1);
    EXPECT_EQ(GraphWidth(), GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(LibraryCalls, ARefusedModeLeavesTheZoomedView) {
    ASSERT_TRUE(SetZoom(2));
    const RECT zoomed = WindowRect();
    trialAnswer = DISP_CHANGE_BADMODE;
    EXPECT_FALSE(SetFullScreen(true));
    EXPECT_EQ(GraphZoom(), 2);
    EXPECT_TRUE(SameRect(WindowRect(), zoomed));
    EXPECT_EQ(GraphWidth(), 640);
}

TEST_F(LibraryCalls, ARefusedModeLeavesTheScaledFullScreen) {
    ASSERT_TRUE(SetScaledFullScreen(true));
    const RECT covering = WindowRect();
    trialAnswer = DISP_CHANGE_BADMODE;
    EXPECT_FALSE(SetFullScreen(true));
    // Repeating the call acts as a query here, for the window must not move.
    EXPECT_TRUE(SetScaledFullScreen(true)) << "the idiom's second branch finds it in force";
    EXPECT_TRUE(SameRect(WindowRect(), covering));
    EXPECT_EQ(GraphZoom(), 2);
}

TEST_F(LibraryCalls, NoWindowMeansNoDisplayChange) {
    SendMessageA(GraphState.WindowHandle, WM_CLOSE, 0, 0);
    ASSERT_EQ(GraphWidth(), 0);
    EXPECT_FALSE(SetFullScreen(true));
    // Not even a trial is sent once the window is closed.
    EXPECT_TRUE(calls.empty());
}

TEST_F(LibraryCalls, LeavingFullScreenRestoresAndKeepsPlace) {
    ASSERT_TRUE(SetFullScreen(true));
    const RECT covered = WindowRect();
    // Drops the trial and the change made on entering, so that the one call left belongs to
    // leaving.
    calls.clear();
    changeAnswer = DISP_CHANGE_FAILED;
    EXPECT_FALSE(SetFullScreen(false));
    ASSERT_EQ(calls.size(), 1u);
    // A null request asks the platform for the mode stored in the registry, and no trial goes
    // before it.
    EXPECT_FALSE(calls[0].hasRequest);
    EXPECT_EQ(calls[0].flags, Change);
    EXPECT_TRUE(SameRect(WindowRect(), covered));
}

TEST_F(LibraryCalls, CloseGraphRestoresEvenIfNeverSwitchedAndHides) {
    ShowGraph();
    ASSERT_TRUE(IsWindowVisible(GraphState.WindowHandle));
    changeAnswer = DISP_CHANGE_FAILED;
    // The restore is refused, yet CloseGraph still reports success and hides the window.
    EXPECT_TRUE(CloseGraph());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].hasRequest);
    EXPECT_EQ(calls[0].flags, Change);
    EXPECT_FALSE(IsWindowVisible(GraphState.WindowHandle));
    EXPECT_TRUE(SameRect(WindowRect(), startRect_));
}

// --- The real display --------------------------------------------------------

TEST(RealDisplay, RefusedModeKeepsWindowedTour) {
    DEVMODEA probe = DisplayModeRequest(640, 480, 0);
    // CDS_TEST asks whether the mode would be accepted without switching to it.
    if (ChangeDisplaySettingsA(&probe, CDS_FULLSCREEN | CDS_TEST) == DISP_CHANGE_SUCCESSFUL)
        GTEST_SKIP() << "this display accepts 640 x 480; the refusal cannot be seen here";
    const RECT before = WindowRect();
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_FALSE(SetFullScreen(true));
    EXPECT_TRUE(SameRect(WindowRect(), before));
    EXPECT_EQ(GraphWidth(), 640);
    EXPECT_EQ(GraphHeight(), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screenWidth);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screenHeight);
    EXPECT_TRUE(CloseGraph());
}

} // namespace
