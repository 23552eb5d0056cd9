/*
 * Writes a picture as a JPEG file and decodes one to BGRA bytes, both through the Windows Imaging
 * Component. Each function enters COM for its own duration, creates a factory and then runs a
 * chain of calls that stops at the first failure. The writer reports failure as false, the decoder
 * as an empty vector. The decoder repeats COM entry and factory creation on every call, so a
 * benchmark that times it includes them.
 */
#include "JpegBench.h"

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

namespace graphbench {

using Microsoft::WRL::ComPtr;

namespace {

// COM entered on this thread for one scope.
struct Apartment {
    // S_FALSE, for a thread already in this apartment, is a success and needs its own
    // CoUninitialize. A failure, as on a thread in another mode, must not be balanced, hence the
    // test in the destructor.
    HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ~Apartment() {
        if (SUCCEEDED(entered))
            CoUninitialize();
    }
};

// The result of the creation is not checked here; on failure the pointer stays null, which both
// callers test first.
ComPtr<IWICImagingFactory> Factory() {
    ComPtr<IWICImagingFactory> factory;
    CoCreateInstance(CLSID_WICImagingFactory1, nullptr, CLSCTX_INPROC_SERVER,
                     IID_PPV_ARGS(factory.GetAddressOf()));
    return factory;
}

} // namespace

bool WriteJpeg(const std::string& path, const GraphPicture& picture) {
    // Declared before the interface pointers: locals are destroyed in reverse order, so the
    // interfaces are released before COM is left.
    const Apartment apartment;
    const ComPtr<IWICImagingFactory> factory = Factory();
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    // Turns each char into one wchar_t, which suits ASCII paths.
    const std::wstring widePath(path.begin(), path.end());
    std::vector<BYTE> bgr;
    for (const GraphColor pixel : picture.Pixels) {
        // Blue first, as the 24-bit format wants it, with the top byte dropped: 0x00332211 becomes
        // 33 22 11. Rows follow each other without padding, which matches the stride of width * 3
        // below.
        bgr.push_back(static_cast<BYTE>(pixel >> 16));
        bgr.push_back(static_cast<BYTE>(pixel >> 8));
        bgr.push_back(static_cast<BYTE>(pixel));
    }
    const UINT width = static_cast<UINT>(picture.Width);
    const UINT height = static_cast<UINT>(picture.Height);
    // SetPixelFormat may replace this with the nearest format the encoder supports, so it is
    // compared again before the bytes are written.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    return factory && SUCCEEDED(factory->CreateStream(stream.GetAddressOf())) &&
           SUCCEEDED(stream->InitializeFromFilename(widePath.c_str(), GENERIC_WRITE)) &&
           SUCCEEDED(
               factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.GetAddressOf())) &&
           SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
           SUCCEEDED(encoder->CreateNewFrame(frame.GetAddressOf(), options.GetAddressOf())) &&
           SUCCEEDED(frame->Initialize(options.Get())) &&
           SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
           format == GUID_WICPixelFormat24bppBGR &&
           SUCCEEDED(
               frame->WritePixels(height, width * 3, static_cast<UINT>(bgr.size()), bgr.data())) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

std::vector<unsigned char> DecodeJpegRaw(const std::string& path,
                                         std::vector<unsigned char>& bytes) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    // The caller's buffer is resized, not replaced, so repeated calls can reuse its memory. The
    // stream below reads from it in place, so it must stay unchanged until decoding is done.
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    const bool whole =
        ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
        read == bytes.size();
    CloseHandle(file);
    if (!whole)
        return {};
    const Apartment apartment;
    const ComPtr<IWICImagingFactory> factory = Factory();
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    UINT width = 0;
    UINT height = 0;
    if (!factory || FAILED(factory->CreateStream(stream.GetAddressOf())) ||
        FAILED(stream->InitializeFromMemory(bytes.data(), read)) ||
        FAILED(factory->CreateDecoderFromStream(
            stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.GetAddressOf())) ||
        FAILED(decoder->GetFrame(0, frame.GetAddressOf())) ||
        FAILED(frame->GetSize(&width, &height)) ||
        FAILED(factory->CreateFormatConverter(converter.GetAddressOf())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return {};
    // The product is computed in size_t, so it does not wrap at 32 bits on a 64-bit build; 640x480
    // takes 1228800 bytes.
    std::vector<unsigned char> pixels(std::size_t{width} * height * 4);
    // Decoding and conversion happen as the pixels are pulled here; the null rectangle asks for
    // the whole picture.
    if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()),
                                     pixels.data())))
        return {};
    return pixels;
}

} // namespace graphbench
