/*
 * Puts the DLL under test into the registry and takes it out again, reads what it plays, and waits
 * for its events and its last release by polling against a deadline. Registration comes before
 * anything is created through COM or the resolver, since both look the handler up in the registry.
 * RenderWithDumb and ReadToEnd both yield PCM bytes, so a test can compare the two directly.
 * EventsUntil is built on WaitForNextEvent, and EverythingReleased on
 * MediaFoundationDllCanUnloadNow. Nothing is remembered here between calls: the state lies in the
 * registry, the loaded DLL and the caller's objects.
 */
#include "mf_test_support.h"

#include "byte_stream_handler_clsid.h"
#include "byte_stream_handler_entries.h"
#include "dumb_reference.h"
#include "guid_string.h"
#include "module_extensions.h"
#include "program_run.h"
#include "registry_entries.h"
#include "registry_probe.h"
#include "tralmo_registration.h"

#include <gtest/gtest.h>

#include <mfapi.h>
#include <mferror.h>

// COM is initialised before Media Foundation because members are initialised in the order the
// class declares them; swapping the declarations would swap the calls.
MediaFoundationStarted::MediaFoundationStarted()
    : comResult_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)),
      result_(MFStartup(MF_VERSION, MFSTARTUP_FULL))
{
}

// Undoes the two in reverse, each only if it succeeded. S_FALSE from CoInitializeEx, COM being
// initialised already on this thread, counts as success and needs its CoUninitialize too.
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

// Clears old entries first, so that what is found afterwards was written by these two runs. A
// failed ASSERT leaves only this function; the caller goes on unless it checks for the failure.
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
    // The returned string copies the text before the temporary that FormatGuid returned is
    // destroyed.
    return FormatGuid(CLSID_ModuleByteStreamHandler).data();
}

// Deletes the keys directly instead of running regsvr32, so the clean-up does not depend on the
// DLL's own unregistering. It goes by the same extension and MIME type lists as the product code,
// so a type added there is covered here.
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
    // Only looks the module up and adds no reference, so asking does not itself keep the DLL
    // loaded.
    HMODULE module = GetModuleHandleW(L"tralmo_mf.dll");
    if (module == nullptr) {
        return S_OK;
    }
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    const auto canUnloadNow =
        reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    // A missing export gives E_FAIL, which EverythingReleased treats like a living object: it
    // waits out its time and fails.
    return canUnloadNow != nullptr ? canUnloadNow() : E_FAIL;
}

bool IsMadeByTralmoMf(IUnknown* object)
{
    HMODULE ours = GetModuleHandleW(L"tralmo_mf.dll");
    if (ours == nullptr || object == nullptr) {
        return false;
    }
    // A COM object's first word points at its interface table, which the
    // compiler places in the image of the DLL that defines the class.
    const void* table = *reinterpret_cast<void* const*>(object);
    HMODULE owner = nullptr;
    // With the from-address flag the "name" is any address inside a module, hence the cast. The
    // other flag leaves the module's reference count alone, so there is nothing to free
    // afterwards.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(table), &owner)) {
        return false;
    }
    return owner == ours;
}

std::vector<std::uint8_t> RenderWithDumb(const std::string& path, const PcmFormat& format,
                                         LONGLONG startReference)
{
    fixtures::DumbReferenceSettings settings;
    settings.sampleRate = format.sampleRate;
    settings.channels = format.channels;
    settings.bits = format.bits;
    // The module time nearest to the play time asked for.
    settings.startModule = static_cast<long>((startReference * 65536 + 5000000) / 10000000);
    return fixtures::RenderWithDumbReference(path, settings).bytes;
}

std::vector<std::uint8_t> RenderSongWithDumb(const std::string& path, const PcmFormat& format, int startOrder,
                                             long skipModule)
{
    fixtures::DumbReferenceSettings settings;
    settings.sampleRate = format.sampleRate;
    settings.channels = format.channels;
    settings.bits = format.bits;
    settings.startOrder = startOrder;
    // Already in DUMB's 65536ths of a second, so unlike the start time in RenderWithDumb it is not
    // converted.
    settings.startModule = skipModule;
    return fixtures::RenderWithDumbReference(path, settings).bytes;
}

// Reads synchronously, so the reader must have been made without an asynchronous callback. What
// was gathered before a failure is still returned, and `ended` stays false when the sample limit
// stops the loop.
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
        // A successful read can come without a sample, for instance at the end of the stream. Such
        // a read adds no record and does not count towards `mostSamples`.
        if (sample) {
            ReadSampleRecord record;
            sample->GetSampleTime(&record.time);
            sample->GetSampleDuration(&record.duration);
            record.discontinuity =
                MFGetAttributeUINT32(sample.Get(), MFSampleExtension_Discontinuity, FALSE) != 0;
            ComPtr<IMFMediaBuffer> buffer;
            // A sample may consist of several buffers; joined into one, a single Lock reaches all
            // its bytes. If this or the Lock fails, the record is kept with 0 bytes.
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
        // Tested after the sample is stored, so a sample that arrives together with the end flag
        // is not lost.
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
    // The resolver can also return a byte stream, so its answer is checked before the object is
    // used as a source.
    if (type != MF_OBJECT_MEDIASOURCE) {
        return E_UNEXPECTED;
    }
    return object->QueryInterface(IID_IMFMediaSource, source.ReceiveVoid());
}

// A VT_I8 value owns no memory, so the caller need not clear the variant.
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
        // Any error but "no events yet" ends the wait at once and is passed on in `status`;
        // running out of time becomes E_FAIL. The deadline is tested after asking, so a timeout of
        // 0 still asks once.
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
        // All waits share one deadline: with 10000 ms allowed and 9400 gone, the next may take
        // 600. The comparison keeps the unsigned difference from wrapping once the deadline has
        // passed.
        NextEvent next = WaitForNextEvent(generator, now < deadline ? static_cast<DWORD>(deadline - now) : 0);
        types.push_back(next.type);
        // A null event means the wait timed out or failed. An MEError event the generator really
        // sent has its event set, so reading goes on past it.
        if (next.type == wanted || !next.event) {
            if (last != nullptr) {
                *last = std::move(next);
            }
            return types;
        }
    }
}

::testing::AssertionResult EverythingReleased()
{
    // Work items let go of their objects shortly after they run; on a busy
    // machine "shortly" can be long, so only an object that stays is a fault.
    const ULONGLONG deadline = GetTickCount64() + 30000;
    // Asks before looking at the clock, so the usual case, with everything released already,
    // returns without sleeping.
    while (MediaFoundationDllCanUnloadNow() != S_OK) {
        if (GetTickCount64() >= deadline) {
            return ::testing::AssertionFailure()
                   << "an object of tralmo_mf.dll (a source, a stream, a sample or a work item) "
                      "was still alive 30 s after the test let go of everything";
        }
        Sleep(10);
    }
    return ::testing::AssertionSuccess();
}
