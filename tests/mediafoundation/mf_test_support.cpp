#include "mf_test_support.h"

#include "byte_stream_handler_clsid.h"
#include "byte_stream_handler_entries.h"
#include "guid_string.h"
#include "module_extensions.h"
#include "program_run.h"
#include "registry_entries.h"
#include "registry_probe.h"
#include "tralmo_registration.h"

#include <gtest/gtest.h>

#include <mfapi.h>
#include <mferror.h>

extern "C" {
#include <dumb.h>
}

MediaFoundationStarted::MediaFoundationStarted()
    : comResult_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)),
      result_(MFStartup(MF_VERSION, MFSTARTUP_FULL))
{
}

MediaFoundationStarted::~MediaFoundationStarted()
{
    if (SUCCEEDED(result_)) {
        MFShutdown();
    }
    if (SUCCEEDED(comResult_)) {
        CoUninitialize();
    }
}

std::wstring MediaFoundationDllPath()
{
    return WindowsPathOfBuildFile(TRALMO_MF_DLL_UNIX_PATH);
}

DWORD RegisterMediaFoundationServer(bool unregister)
{
    return RunRegsvr32On(MediaFoundationDllPath(), unregister);
}

void RegisterBothServers()
{
    ForgetBothServers();
    ASSERT_EQ(RunRegsvr32(false), 0u);
    ASSERT_EQ(RegisterMediaFoundationServer(false), 0u);
}

void ForgetBothServers()
{
    ForgetMediaFoundationRegistration();
    ForgetTralmoRegistration();
}

std::string HandlerKeyPath(const char* name)
{
    return std::string(kByteStreamHandlersKey) + "\\" + name;
}

std::string HandlerClsidText()
{
    return FormatGuid(CLSID_ModuleByteStreamHandler).data();
}

void ForgetMediaFoundationRegistration()
{
    DeleteRegistryTree(HKEY_CLASSES_ROOT, "CLSID\\" + HandlerClsidText());
    for (const char* extension : kModuleExtensions) {
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, HandlerKeyPath(extension));
    }
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, HandlerKeyPath(registry_entries::kContentType));
    for (const char* mimeType : kByteStreamHandlerMimeTypes) {
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, HandlerKeyPath(mimeType));
    }
}

HRESULT MediaFoundationDllCanUnloadNow()
{
    HMODULE module = GetModuleHandleW(L"tralmo_mf.dll");
    if (module == nullptr) {
        return S_OK;
    }
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    const auto canUnloadNow =
        reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    return canUnloadNow != nullptr ? canUnloadNow() : E_FAIL;
}

std::vector<std::uint8_t> RenderWithDumb(const std::string& path, const PcmFormat& format,
                                         LONGLONG startReference)
{
    using Loader = DUH* (*)(const char*);
    const Loader loaders[] = {&dumb_load_it, &dumb_load_xm, &dumb_load_s3m, &dumb_load_mod};
    std::vector<std::uint8_t> rendered;
    dumb_register_stdfiles();
    dumb_it_max_to_mix = 256;
    dumb_resampling_quality = 2;
    DUH* duh = nullptr;
    for (Loader loader : loaders) {
        duh = loader(path.c_str());
        if (duh != nullptr) {
            break;
        }
    }
    if (duh == nullptr) {
        return rendered;
    }
    const long startModule = static_cast<long>(startReference / 152);
    DUH_SIGRENDERER* renderer = duh_start_sigrenderer(duh, 0, format.channels, startModule);
    if (renderer != nullptr) {
        DUMB_IT_SIGRENDERER* itRenderer = duh_get_it_sigrenderer(renderer);
        dumb_it_set_loop_callback(itRenderer, dumb_it_callback_terminate, nullptr);
        dumb_it_set_xm_speed_zero_callback(itRenderer, dumb_it_callback_terminate, nullptr);
        const int frameBytes = format.BlockAlignBytes();
        const float delta = static_cast<float>(65536.0 / format.sampleRate);
        std::vector<std::uint8_t> block(4096 * static_cast<std::size_t>(frameBytes));
        for (;;) {
            const long frames =
                duh_render(renderer, format.bits, format.bits == 8 ? 1 : 0, 1.0f, delta, 4096, block.data());
            if (frames <= 0) {
                break;
            }
            rendered.insert(rendered.end(), block.begin(), block.begin() + frames * frameBytes);
        }
        duh_end_sigrenderer(renderer);
    }
    unload_duh(duh);
    return rendered;
}

ReadOutcome ReadToEnd(IMFSourceReader* reader, std::size_t mostSamples)
{
    ReadOutcome outcome;
    while (outcome.samples.size() < mostSamples) {
        DWORD streamIndex = 0;
        DWORD flags = 0;
        LONGLONG timestamp = 0;
        ComPtr<IMFSample> sample;
        const HRESULT hr = reader->ReadSample(static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM), 0,
                                              &streamIndex, &flags, &timestamp, sample.Receive());
        if (FAILED(hr)) {
            outcome.failure = hr;
            return outcome;
        }
        if (sample) {
            ReadSampleRecord record;
            sample->GetSampleTime(&record.time);
            sample->GetSampleDuration(&record.duration);
            record.discontinuity =
                MFGetAttributeUINT32(sample.Get(), MFSampleExtension_Discontinuity, FALSE) != 0;
            ComPtr<IMFMediaBuffer> buffer;
            if (SUCCEEDED(sample->ConvertToContiguousBuffer(buffer.Receive()))) {
                BYTE* data = nullptr;
                DWORD lengthBytes = 0;
                if (SUCCEEDED(buffer->Lock(&data, nullptr, &lengthBytes))) {
                    outcome.pcm.insert(outcome.pcm.end(), data, data + lengthBytes);
                    record.bytes = lengthBytes;
                    buffer->Unlock();
                }
            }
            outcome.samples.push_back(record);
        }
        if ((flags & MF_SOURCE_READERF_ENDOFSTREAM) != 0) {
            outcome.ended = true;
            return outcome;
        }
    }
    return outcome;
}

std::wstring WidePath(const std::string& path)
{
    return WideFromAnsi(path);
}

HRESULT CreateReaderFromPath(const std::string& path, ComPtr<IMFSourceReader>& reader)
{
    return MFCreateSourceReaderFromURL(WidePath(path).c_str(), nullptr, reader.Receive());
}

HRESULT CreateSourceFromPath(const std::string& path, ComPtr<IMFMediaSource>& source)
{
    ComPtr<IMFSourceResolver> resolver;
    HRESULT hr = MFCreateSourceResolver(resolver.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
    ComPtr<IUnknown> object;
    hr = resolver->CreateObjectFromURL(WidePath(path).c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr, &type,
                                       object.Receive());
    if (FAILED(hr)) {
        return hr;
    }
    if (type != MF_OBJECT_MEDIASOURCE) {
        return E_UNEXPECTED;
    }
    return object->QueryInterface(IID_IMFMediaSource, source.ReceiveVoid());
}

PROPVARIANT TimeVariant(LONGLONG time)
{
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_I8;
    value.hVal.QuadPart = time;
    return value;
}

NextEvent WaitForNextEvent(IMFMediaEventGenerator* generator, DWORD timeoutMilliseconds)
{
    NextEvent next;
    const ULONGLONG deadline = GetTickCount64() + timeoutMilliseconds;
    for (;;) {
        const HRESULT hr = generator->GetEvent(MF_EVENT_FLAG_NO_WAIT, next.event.Receive());
        if (SUCCEEDED(hr)) {
            next.event->GetType(&next.type);
            next.event->GetStatus(&next.status);
            return next;
        }
        if (hr != MF_E_NO_EVENTS_AVAILABLE || GetTickCount64() >= deadline) {
            next.type = MEError;
            next.status = hr == MF_E_NO_EVENTS_AVAILABLE ? E_FAIL : hr;
            next.event.Reset();
            return next;
        }
        Sleep(1);
    }
}

std::vector<MediaEventType> EventsUntil(IMFMediaEventGenerator* generator, MediaEventType wanted,
                                        DWORD timeoutMilliseconds, NextEvent* last)
{
    std::vector<MediaEventType> types;
    const ULONGLONG deadline = GetTickCount64() + timeoutMilliseconds;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        NextEvent next = WaitForNextEvent(generator, now < deadline ? static_cast<DWORD>(deadline - now) : 0);
        types.push_back(next.type);
        if (next.type == wanted || !next.event) {
            if (last != nullptr) {
                *last = std::move(next);
            }
            return types;
        }
    }
}

bool EverythingReleased()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (MediaFoundationDllCanUnloadNow() == S_OK) {
            return true;
        }
        Sleep(10);
    }
    return false;
}
