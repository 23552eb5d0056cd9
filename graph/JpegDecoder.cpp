// JPEG decoding by the platform's Windows Imaging Component. A program that
// never loads a JPEG imports nothing more for it, and a DLL of the same name
// beside the program never runs: ole32.dll and windowscodecs.dll are loaded
// on the first JPEG, from the system folder only, and kept until the process
// ends, and the COM functions are reached through GetProcAddress.
#include "JpegDecoder.h"

#include "Failure.h"
#include "SystemLibrary.h"

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

namespace graph::detail {
namespace {

using Microsoft::WRL::ComPtr;

using InitializeFunction = HRESULT(WINAPI*)(LPVOID, DWORD);
using UninitializeFunction = void(WINAPI*)();
using CreateInstanceFunction = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);

struct ComFunctions {
    InitializeFunction Initialize;
    UninitializeFunction Uninitialize;
    CreateInstanceFunction CreateInstance;
};

// The platform's published identifiers, here so that the library links no
// uuid library and puts no __uuidof instance among a program's global names.
// The first factory: Windows 7 lacks the second.
constexpr GUID ImagingFactory1 = {
    0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
constexpr GUID ImagingFactoryInterface = {
    0xec5ec8a9, 0xc395, 0x4314, {0x9c, 0x77, 0x54, 0xd7, 0xa9, 0x35, 0xff, 0x70}};
constexpr GUID Gray8 = {
    0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x08}};
constexpr GUID Bgr24 = {
    0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0c}};
constexpr GUID Bgra32 = {
    0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x0f}};

template <class Function> Function Find(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Loaded once, on the first JPEG, and never freed; null when the platform has
// no imaging component. The library's own reference to windowscodecs.dll
// keeps it loaded when the thread's last CoUninitialize lets COM free the
// servers it loaded, so the next JPEG does not load it again.
const ComFunctions* LoadedCom() {
    static const ComFunctions com = [] {
        const HMODULE ole32 = LoadSystemLibrary(L"ole32.dll");
        if (!ole32 || !LoadSystemLibrary(L"windowscodecs.dll"))
            return ComFunctions{};
        return ComFunctions{Find<InitializeFunction>(ole32, "CoInitializeEx"),
                            Find<UninitializeFunction>(ole32, "CoUninitialize"),
                            Find<CreateInstanceFunction>(ole32, "CoCreateInstance")};
    }();
    return com.Initialize && com.Uninitialize && com.CreateInstance ? &com : nullptr;
}

// COM on the calling thread for one decode. A thread already in a
// single-threaded apartment (RPC_E_CHANGED_MODE) is used as it is; only a call
// that returned S_OK or S_FALSE is matched by CoUninitialize.
class Apartment {
  public:
    explicit Apartment(const ComFunctions& com)
        : entered_(com.Initialize(nullptr, COINIT_MULTITHREADED)), leave_(com.Uninitialize) {}
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    ~Apartment() {
        if (entered_ == S_OK || entered_ == S_FALSE)
            leave_();
    }
    bool Usable() const { return SUCCEEDED(entered_) || entered_ == RPC_E_CHANGED_MODE; }

  private:
    HRESULT entered_;
    UninitializeFunction leave_;
};

// A 32bppBGRA pixel read as a little-endian word is 0xAARRGGBB; its bytes
// reversed and shifted down, it is 0x00BBGGRR: a picture pixel, opaque, as a
// JPEG's are.
GraphColor PictureColour(std::uint32_t bgra) {
    return __builtin_bswap32(bgra) >> 8;
}

GraphPicture Decode(IWICImagingFactory& factory, const unsigned char* bytes, std::size_t size,
                    const JpegFrame& frame) {
    ComPtr<IWICStream> stream;
    if (FAILED(factory.CreateStream(stream.GetAddressOf())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes), static_cast<DWORD>(size))))
        return Fail<GraphPicture>("the imaging component cannot read from memory");
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> source;
    UINT width = 0;
    UINT height = 0;
    WICPixelFormatGUID format{};
    // The size checked is the one decoded.
    if (FAILED(factory.CreateDecoderFromStream(
            stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.GetAddressOf())) ||
        FAILED(decoder->GetFrame(0, source.GetAddressOf())) ||
        FAILED(source->GetSize(&width, &height)) || FAILED(source->GetPixelFormat(&format)) ||
        width != static_cast<UINT>(frame.Width) || height != static_cast<UINT>(frame.Height))
        return Fail<GraphPicture>("the file is corrupt");
    if (format != Bgr24 && format != Gray8)
        return Fail<GraphPicture>("the JPEG is neither 8-bit grey nor 8-bit colour");
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory.CreateFormatConverter(converter.GetAddressOf())) ||
        FAILED(converter->Initialize(source.Get(), Bgra32, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return Fail<GraphPicture>("the imaging component cannot convert its pixels");
    GraphPicture picture;
    picture.Pixels.resize(static_cast<std::size_t>(width) * height);
    const UINT stride = width * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height,
                                     reinterpret_cast<BYTE*>(picture.Pixels.data()))))
        return Fail<GraphPicture>("the file is corrupt");
    for (GraphColor& pixel : picture.Pixels)
        pixel = PictureColour(pixel);
    picture.Width = frame.Width;
    picture.Height = frame.Height;
    return picture;
}

} // namespace

GraphPicture DecodeJpeg(const unsigned char* bytes, std::size_t size, const JpegFrame& frame) {
    const ComFunctions* com = LoadedCom();
    if (!com)
        return Fail<GraphPicture>(
            "the platform's imaging component (windowscodecs.dll) cannot be loaded");
    // Declared first, left last: every COM object is released before it.
    const Apartment apartment(*com);
    if (!apartment.Usable())
        return Fail<GraphPicture>("COM cannot be started on this thread");
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(com->CreateInstance(ImagingFactory1, nullptr, CLSCTX_INPROC_SERVER,
                                   ImagingFactoryInterface,
                                   reinterpret_cast<void**>(factory.GetAddressOf()))))
        return Fail<GraphPicture>("the imaging component's factory cannot be made");
    return Decode(*factory.Get(), bytes, size, frame);
}

} // namespace graph::detail
