// jpeg_apartment_scenario JPEG: the program's thread loads JPEG in each COM
// state it may be in (none, a single-threaded apartment, the multithreaded
// one); each time the picture loads and the thread's apartment is afterwards
// exactly what it was: the same type, and the same number of references,
// which the program's own CoUninitialize calls then end.
#include <Graph.h>

#include <objbase.h>

#include <cstdio>
#include <string>

namespace {

// The thread's apartment: its type, or -1 with none.
int ApartmentType() {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) ? static_cast<int>(type) : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jpeg_apartment_scenario JPEG\n");
        return 2;
    }
    const std::string jpeg = argv[1];
    const struct {
        const char* name;
        bool entered;
        DWORD model;
    } cases[] = {
        {"no apartment", false, 0},
        {"single-threaded apartment", true, COINIT_APARTMENTTHREADED},
        {"multithreaded apartment", true, COINIT_MULTITHREADED},
    };
    int status = 0;
    for (const auto& c : cases) {
        if (c.entered && CoInitializeEx(nullptr, c.model) != S_OK) {
            std::fprintf(stderr, "%s: the program cannot enter it\n", c.name);
            return 1;
        }
        const int before = ApartmentType();
        const GraphPicture picture = LoadPicture(jpeg);
        const int after = ApartmentType();
        if (picture.Pixels.empty()) {
            std::fprintf(stderr, "%s: the JPEG does not load\n", c.name);
            status = 1;
        }
        if (after != before) {
            std::fprintf(stderr, "%s: the apartment type was %d, is %d\n", c.name, before, after);
            status = 1;
        }
        // The program's one reference ends the apartment; a reference the
        // library kept would leave the thread in it, and entering the other
        // model would fail with RPC_E_CHANGED_MODE.
        if (c.entered)
            CoUninitialize();
        const DWORD other =
            c.model == COINIT_MULTITHREADED ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
        const HRESULT fresh = CoInitializeEx(nullptr, other);
        if (fresh != S_OK) {
            std::fprintf(stderr, "%s: afterwards the thread is still in an apartment (0x%08lX)\n",
                         c.name, static_cast<unsigned long>(fresh));
            status = 1;
        }
        if (SUCCEEDED(fresh))
            CoUninitialize();
    }
    return status;
}
