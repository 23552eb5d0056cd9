// jpeg_scenario MODE ARGS...: JPEG loading seen from a program of its own.
//   compare FILE RGBA WIDTH HEIGHT exact|upsampled: LoadPicture of FILE has
//     that size, is opaque and matches ImageMagick's decoding RGBA (RGBA
//     bytes): exact, every channel within 2; upsampled (4:2:0 colour), a mean
//     absolute difference of at most 2 and no channel more than 32 off.
//   truncations FILE: DecodePicture of every prefix of FILE gives a
//     well-formed picture of FILE's size or an empty one; the whole file
//     decodes.
//   modules PNG JPEG: loading the PNG loads neither ole32.dll nor
//     windowscodecs.dll; loading the JPEG loads both, from the system folder.
//   empty FILE: LoadPicture of FILE gives the empty picture.
//   plain-load: LoadLibraryW(L"windowscodecs.dll"), as a program might.
//   by-path: windowscodecs.dll by the way for systems whose LoadLibraryExW has
//     no LOAD_LIBRARY_SEARCH_SYSTEM32, which must find the system folder's.
#include "SystemLibrary.h"

#include <Graph.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Compare(const std::string& file, const std::string& rgba, int width, int height,
            bool upsampled) {
    const GraphPicture picture = LoadPicture(file);
    const std::vector<unsigned char> expected = ReadBytes(rgba);
    if (picture.Width != width || picture.Height != height ||
        picture.Pixels.size() != static_cast<std::size_t>(width) * height ||
        expected.size() != picture.Pixels.size() * 4) {
        std::fprintf(stderr, "%s: %d x %d with %zu pixels; expected %d x %d (%zu bytes)\n",
                     file.c_str(), picture.Width, picture.Height, picture.Pixels.size(), width,
                     height, expected.size());
        return 1;
    }
    long long total = 0;
    int worst = 0;
    for (std::size_t i = 0; i < picture.Pixels.size(); ++i) {
        const GraphColor pixel = picture.Pixels[i];
        if (pixel >> 24 != 0) {
            std::fprintf(stderr, "%s: pixel %zu is not opaque: %08X\n", file.c_str(), i, pixel);
            return 1;
        }
        for (int c = 0; c < 3; ++c) {
            const int got = static_cast<int>(pixel >> (8 * c) & 0xFF);
            const int difference = std::abs(got - expected[i * 4 + static_cast<std::size_t>(c)]);
            total += difference;
            worst = difference > worst ? difference : worst;
        }
    }
    const double mean = static_cast<double>(total) / (3.0 * static_cast<double>(width * height));
    std::printf("%s: mean absolute difference %.3f, largest %d\n", file.c_str(), mean, worst);
    const bool close = upsampled ? mean <= 2.0 && worst <= 32 : worst <= 2;
    return close ? 0 : 1;
}

int Truncations(const std::string& file) {
    const std::vector<unsigned char> bytes = ReadBytes(file);
    const GraphPicture whole = DecodePicture(bytes.data(), bytes.size());
    if (whole.Pixels.empty()) {
        std::fprintf(stderr, "%s: the whole file does not decode\n", file.c_str());
        return 1;
    }
    std::size_t decoded = 0;
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const GraphPicture picture = DecodePicture(bytes.data(), size);
        const bool empty = picture.Width == 0 && picture.Height == 0 && picture.Pixels.empty();
        const bool full = picture.Width == whole.Width && picture.Height == whole.Height &&
                          picture.Pixels.size() == whole.Pixels.size();
        if (!empty && !full) {
            std::fprintf(stderr, "%zu of %zu bytes: a %d x %d picture of %zu pixels\n", size,
                         bytes.size(), picture.Width, picture.Height, picture.Pixels.size());
            return 1;
        }
        decoded += full;
    }
    std::printf("%s: %zu truncations, %zu decoded\n", file.c_str(), bytes.size(), decoded);
    return 0;
}

bool FromSystemFolder(HMODULE module) {
    if (!module)
        return false;
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring folder(path, length);
    folder.resize(std::min(folder.size(), folder.find_last_of(L'\\')));
    wchar_t system[MAX_PATH];
    const std::wstring systemFolder(system, GetSystemDirectoryW(system, MAX_PATH));
    return lstrcmpiW(folder.c_str(), systemFolder.c_str()) == 0;
}

int Modules(const std::string& png, const std::string& jpeg) {
    const wchar_t* names[] = {L"ole32.dll", L"windowscodecs.dll"};
    if (LoadPicture(png).Pixels.empty()) {
        std::fprintf(stderr, "%s does not load\n", png.c_str());
        return 1;
    }
    for (const wchar_t* name : names) {
        if (GetModuleHandleW(name)) {
            std::fprintf(stderr, "%ls is loaded after a PNG\n", name);
            return 1;
        }
    }
    if (LoadPicture(jpeg).Pixels.empty()) {
        std::fprintf(stderr, "%s does not load\n", jpeg.c_str());
        return 1;
    }
    for (const wchar_t* name : names) {
        const HMODULE module = GetModuleHandleW(name);
        if (!FromSystemFolder(module)) {
            std::fprintf(stderr, "%ls: %s after a JPEG, not from the system folder\n", name,
                         module ? "loaded" : "not loaded");
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "compare" && argc == 7)
        return Compare(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]),
                       std::strcmp(argv[6], "upsampled") == 0);
    if (mode == "truncations" && argc == 3)
        return Truncations(argv[2]);
    if (mode == "modules" && argc == 4)
        return Modules(argv[2], argv[3]);
    if (mode == "empty" && argc == 3) {
        const GraphPicture picture = LoadPicture(argv[2]);
        return picture.Width == 0 && picture.Height == 0 && picture.Pixels.empty() ? 0 : 1;
    }
    if (mode == "plain-load" && argc == 2)
        return LoadLibraryW(L"windowscodecs.dll") ? 0 : 1;
    if (mode == "by-path" && argc == 2) {
        return FromSystemFolder(graph::detail::LoadSystemLibraryByPath(L"windowscodecs.dll")) ? 0
                                                                                              : 1;
    }
    std::fprintf(stderr, "usage: jpeg_scenario compare FILE RGBA WIDTH HEIGHT exact|upsampled | "
                         "truncations FILE | modules PNG JPEG | empty FILE | plain-load | "
                         "by-path\n");
    return 2;
}
