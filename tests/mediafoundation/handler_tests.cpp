// The byte-stream handler made directly: what it refuses (not a module, too
// long, hostile files DUMB refuses), what it plays (hostile files DUMB
// loads), cancellation while a slow stream is being read, and its arguments.
// Every test ends with nothing of ours alive.
#include "byte_stream_handler_clsid.h"
#include "completion_callback.h"
#include "hostile_modules.h"
#include "mf_declarations.h"
#include "mf_test_fixture.h"
#include "test_byte_stream.h"

#include <mfapi.h>
#include <mferror.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

using module_writer::ModuleFormat;

// 64u << 20 is 67,108,864. The size tests use exactly this many bytes and one more, so it has to
// agree with the handler's own limit.
constexpr std::uint64_t kMostModuleBytes = 64u << 20;

// What one pass through the handler gave. Both results start as E_FAIL, so when Create returns
// early the step that never ran matches neither the S_OK nor the refusal a test expects.
struct Creation {
    HRESULT begin = E_FAIL;
    HRESULT end = E_FAIL;
    MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
    ComPtr<IMFMediaSource> source;
};

// Calls the handler without the resolver in between, so a test sees the exact results of its
// methods. The class can be created by its identifier because the base fixture registers the DLL
// before the suite's first test.
class Handler : public MediaFoundationTest {
protected:
    void SetUp() override
    {
        MediaFoundationTest::SetUp();
        ASSERT_EQ(CoCreateInstance(CLSID_ModuleByteStreamHandler, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IMFByteStreamHandler, reinterpret_cast<void**>(handler_.Receive())),
                  S_OK);
    }

    void TearDown() override
    {
        // The handler is itself an object of the DLL, so it has to go before the check, which
        // would otherwise wait its full 30 seconds and fail. The test's own local pointers are
        // already gone when TearDown runs.
        handler_.Reset();
        EXPECT_TRUE(EverythingReleased());
    }

    // BeginCreateObject, the callback, EndCreateObject.
    Creation Create(IMFByteStream* stream)
    {
        Creation creation;
        ComPtr<CompletionCallback> callback;
        // The callback is born with a count of one, and Attach takes over that reference instead
        // of adding a second that nobody would release.
        callback.Attach(new CompletionCallback());
        creation.begin = handler_->BeginCreateObject(stream, L"module.it", MF_RESOLUTION_MEDIASOURCE, nullptr,
                                                     nullptr, callback.Get(), nullptr);
        // After a failed begin there is no completion to expect; waiting for one would only use up
        // the callback's 20-second timeout.
        if (FAILED(creation.begin)) {
            return creation;
        }
        // Wait moves the result out of the callback. The result refers to the callback, so leaving
        // it there would keep the two alive through each other.
        ComPtr<IMFAsyncResult> result = callback->Wait();
        if (!result) {
            ADD_FAILURE() << "the handler never called back";
            return creation;
        }
        ComPtr<IUnknown> object;
        creation.end = handler_->EndCreateObject(result.Get(), &creation.type, object.Receive());
        // The handler hands out a plain IUnknown. If it is no media source, `source` stays null,
        // and that is what the tests look at.
        if (object) {
            object->QueryInterface(IID_IMFMediaSource, creation.source.ReceiveVoid());
        }
        return creation;
    }

    // Gives the stream a size equal to its contents. Other tests pass a larger size to get a
    // stream that is longer than the module in it.
    Creation CreateFromBytes(const std::vector<std::uint8_t>& bytes)
    {
        ComPtr<TestByteStream> stream;
        stream.Attach(new TestByteStream(bytes, bytes.size()));
        return Create(stream.Get());
    }

    ComPtr<IMFByteStreamHandler> handler_;
};

// The terminating zero is left out, and the text ends at its first zero character.
std::vector<std::uint8_t> Bytes(const char* text)
{
    return std::vector<std::uint8_t>(text, text + std::strlen(text));
}

std::vector<std::uint8_t> ItModuleBytes()
{
    return module_writer::WriteModule(module_writer::SimpleModule(ModuleFormat::It, 8, 3, 250));
}

TEST_F(Handler, MakesASourceOfAModule)
{
    Creation creation = CreateFromBytes(ItModuleBytes());
    EXPECT_EQ(creation.begin, S_OK);
    EXPECT_EQ(creation.end, S_OK);
    EXPECT_EQ(creation.type, MF_OBJECT_MEDIASOURCE);
    ASSERT_TRUE(creation.source);
    ComPtr<IMFSourceReader> reader;
    ASSERT_EQ(MFCreateSourceReaderFromMediaSource(creation.source.Get(), nullptr, reader.Receive()), S_OK);
    EXPECT_TRUE(ReadToEnd(reader.Get()).ended);
    reader.Reset();
    // By default a source reader shuts its source down when it is released, so this call may find
    // that already done; its result is therefore not checked.
    creation.source->Shutdown();
}

// One file to refuse. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores and must be unique in the list.
struct RefusedCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

class HandlerRefuses : public Handler, public ::testing::WithParamInterface<RefusedCase> {};

// The begin succeeds even for these bytes: the refusal is reported by EndCreateObject, after the
// callback, with neither an object type nor a source.
TEST_P(HandlerRefuses, WhatIsNoModule)
{
    const Creation creation = CreateFromBytes(GetParam().bytes);
    EXPECT_EQ(creation.begin, S_OK);
    EXPECT_EQ(creation.end, MF_E_UNSUPPORTED_BYTESTREAM_TYPE);
    EXPECT_EQ(creation.type, MF_OBJECT_INVALID);
    EXPECT_FALSE(creation.source);
}

std::vector<std::uint8_t> TruncatedIt()
{
    std::vector<std::uint8_t> bytes = ItModuleBytes();
    // An IT header takes 192 bytes, so 40 keep the signature at its front but not the whole
    // header. The loader has to notice the missing rest, not just an unknown signature.
    bytes.resize(40);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Files, HandlerRefuses,
                         ::testing::Values(RefusedCase{"empty", {}},
                                           RefusedCase{"text", Bytes("Not a module.\r\n")},
                                           RefusedCase{"truncated_it_header", TruncatedIt()}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// The stream holds a valid module and only its stated size is one byte over the limit, so the
// refusal can't come from the contents. The read count is looked at after the handler has called
// back, when its decision has been made.
TEST_F(Handler, RefusesAStreamLongerThan64MiBByItsLengthWithoutReading)
{
    ComPtr<TestByteStream> stream;
    stream.Attach(new TestByteStream(ItModuleBytes(), kMostModuleBytes + 1));
    const Creation creation = Create(stream.Get());
    EXPECT_EQ(creation.end, MF_E_UNSUPPORTED_BYTESTREAM_TYPE);
    EXPECT_EQ(stream->ReadsStarted(), 0);
}

// `sizeBytes` is the whole size of the stream, module included; a value below the module's own
// size stands for the module alone.
struct HiddenLengthCase {
    const char* name;
    std::uint64_t sizeBytes;
    HRESULT expected;
};

class HandlerHiddenLength : public Handler, public ::testing::WithParamInterface<HiddenLengthCase> {};

// With the length hidden the handler can't refuse beforehand and has to keep count while it reads.
// The accepted and the refused case differ by a single byte.
TEST_P(HandlerHiddenLength, BoundsWhatItReads)
{
    // The module, then zeros to the stream's size (0: none): DUMB reads the module alone.
    const std::vector<std::uint8_t> module = ItModuleBytes();
    ComPtr<TestByteStream> stream;
    // The larger of the two sizes is used, so 0 gives the module's own size and 67,108,864 gives
    // the module plus zeros up to the limit. The type is spelt out because size_t and uint64_t
    // differ in a 32-bit build.
    stream.Attach(new TestByteStream(module, std::max<std::uint64_t>(GetParam().sizeBytes, module.size())));
    stream->HideLength();
    Creation creation = Create(stream.Get());
    EXPECT_EQ(creation.end, GetParam().expected);
    if (creation.source) {
        creation.source->Shutdown();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HandlerHiddenLength,
                         ::testing::Values(HiddenLengthCase{"just_the_module", 0, S_OK},
                                           HiddenLengthCase{"exactly_64_MiB", kMostModuleBytes, S_OK},
                                           HiddenLengthCase{"one_byte_more", kMostModuleBytes + 1,
                                                            MF_E_UNSUPPORTED_BYTESTREAM_TYPE}),
                         [](const ::testing::TestParamInfo<HiddenLengthCase>& info) {
                             return info.param.name;
                         });

// Each file must either be refused with the same code as a file that is no module, or give a
// source whose first samples read without an error. The trace names the file in a failure message,
// as all of them share one test.
TEST_F(Handler, RefusesOrPlaysEveryHostileModule)
{
    for (const module_writer::HostileModule& hostile : module_writer::HostileModules()) {
        SCOPED_TRACE(hostile.name);
        Creation creation = CreateFromBytes(hostile.bytes);
        EXPECT_EQ(creation.begin, S_OK);
        if (hostile.outcome == module_writer::HostileOutcome::Refused) {
            EXPECT_EQ(creation.end, MF_E_UNSUPPORTED_BYTESTREAM_TYPE);
            continue;
        }
        EXPECT_EQ(creation.end, S_OK);
        // Goes on to the next file when there is no source to read from, so that one bad file
        // doesn't hide the results of those after it.
        if (!creation.source) {
            continue;
        }
        // Some of these never end: a few samples show that they play.
        ComPtr<IMFSourceReader> reader;
        ASSERT_EQ(MFCreateSourceReaderFromMediaSource(creation.source.Get(), nullptr, reader.Receive()),
                  S_OK);
        // Stops after 8 samples or at the end, whichever comes first. Only a failing read counts
        // against the module, so a very short one passes too.
        const ReadOutcome outcome = ReadToEnd(reader.Get(), 8);
        EXPECT_EQ(outcome.failure, S_OK);
        reader.Reset();
        creation.source->Shutdown();
    }
}

// Holds the creation in the middle of a read, cancels it there, and only then lets the read
// finish. The callback must still come, because it is through EndCreateObject that the caller
// learns of the cancellation.
TEST_F(Handler, CancelWhileTheStreamIsReadEndsInCancelled)
{
    ComPtr<TestByteStream> stream;
    const std::vector<std::uint8_t> module = ItModuleBytes();
    stream.Attach(new TestByteStream(module, module.size()));
    // The gate has to be closed before the begin, or the read could finish before the cancel is
    // called.
    stream->CloseGate();
    ComPtr<CompletionCallback> callback;
    callback.Attach(new CompletionCallback());
    ComPtr<IUnknown> cookie;
    ASSERT_EQ(handler_->BeginCreateObject(stream.Get(), nullptr, MF_RESOLUTION_MEDIASOURCE, nullptr,
                                          cookie.Receive(), callback.Get(), nullptr),
              S_OK);
    ASSERT_TRUE(cookie);
    // Waits up to 500 times 10 ms, 5 seconds, for the handler to start reading on another thread.
    // Cancelling earlier would test a creation that has not yet reached the stream.
    for (int attempt = 0; attempt < 500 && stream->ReadsStarted() == 0; ++attempt) {
        Sleep(10);
    }
    ASSERT_GT(stream->ReadsStarted(), 0);
    EXPECT_EQ(handler_->CancelObjectCreation(cookie.Get()), S_OK);
    // Opened only after the cancel, so the read completes into a creation that is already
    // cancelled.
    stream->OpenGate();

    ComPtr<IMFAsyncResult> result = callback->Wait();
    ASSERT_TRUE(result);
    // Starts as a value the handler must not leave there, so the check below shows that a failing
    // end writes the type.
    MF_OBJECT_TYPE type = MF_OBJECT_MEDIASOURCE;
    ComPtr<IUnknown> object;
    EXPECT_EQ(handler_->EndCreateObject(result.Get(), &type, object.Receive()), MF_E_OPERATION_CANCELLED);
    EXPECT_EQ(type, MF_OBJECT_INVALID);
    EXPECT_FALSE(object);
    // Ended: the cookie is no longer a creation of the handler's.
    EXPECT_EQ(handler_->CancelObjectCreation(cookie.Get()), MF_E_UNEXPECTED);
}

// The three begins are refused by their own return value, so no callback is waited for. The fourth
// check hands EndCreateObject a real Media Foundation result made elsewhere, which the handler has
// to tell from its own.
TEST_F(Handler, RefusesWrongArguments)
{
    ComPtr<TestByteStream> stream;
    stream.Attach(new TestByteStream(ItModuleBytes(), 0));
    ComPtr<CompletionCallback> callback;
    callback.Attach(new CompletionCallback());
    EXPECT_EQ(handler_->BeginCreateObject(stream.Get(), nullptr, MF_RESOLUTION_BYTESTREAM, nullptr, nullptr,
                                          callback.Get(), nullptr),
              E_INVALIDARG);
    EXPECT_EQ(handler_->BeginCreateObject(nullptr, nullptr, MF_RESOLUTION_MEDIASOURCE, nullptr, nullptr,
                                          callback.Get(), nullptr),
              E_POINTER);
    EXPECT_EQ(handler_->BeginCreateObject(stream.Get(), nullptr, MF_RESOLUTION_MEDIASOURCE, nullptr, nullptr,
                                          nullptr, nullptr),
              E_POINTER);

    // A result that is not one of the handler's.
    ComPtr<IMFAsyncResult> foreign;
    ASSERT_EQ(MFCreateAsyncResult(stream.Get(), callback.Get(), nullptr, foreign.Receive()), S_OK);
    MF_OBJECT_TYPE type = MF_OBJECT_MEDIASOURCE;
    ComPtr<IUnknown> object;
    EXPECT_EQ(handler_->EndCreateObject(foreign.Get(), &type, object.Receive()), E_INVALIDARG);
    EXPECT_EQ(type, MF_OBJECT_INVALID);
    // The stream is a valid COM object but no cookie. The code is the same one a cookie gets once
    // its creation has ended.
    EXPECT_EQ(handler_->CancelObjectCreation(stream.Get()), MF_E_UNEXPECTED);

    QWORD bytes = 0;
    EXPECT_EQ(handler_->GetMaxNumberOfBytesRequiredForResolution(&bytes), S_OK);
    EXPECT_EQ(bytes, 1084u);
}

// Here the resolver reaches the handler through the .it extension, and the handler's own error
// code must come out of the resolver unchanged.
TEST_F(Handler, TheResolverPassesOnARefusal)
{
    const std::string path = module_writer::WriteBytesFile(Bytes("Not a module."), folder_.Path(), "text.it");
    ComPtr<IMFMediaSource> source;
    EXPECT_EQ(CreateSourceFromPath(path, source), MF_E_UNSUPPORTED_BYTESTREAM_TYPE);
}

// Under a name that says nothing (a download's, say), the resolver finds our
// handler by the stream's MIME type alone.
class HandlerByMimeType : public MediaFoundationTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HandlerByMimeType, IsWhatTheResolverPicksForAStreamOfThatType)
{
    const std::string path = Write(module_writer::SimpleModule(ModuleFormat::Xm), "download");
    // Swaps the module extension that Write appended for .bin, so the name can't lead the resolver
    // to the handler.
    const std::string unnamedPath = path.substr(0, path.rfind('.')) + ".bin";
    ASSERT_TRUE(MoveFileA(path.c_str(), unnamedPath.c_str()));
    ComPtr<IMFByteStream> stream;
    ASSERT_EQ(MFCreateFile(MF_ACCESSMODE_READ, MF_OPENMODE_FAIL_IF_NOT_EXIST, MF_FILEFLAGS_NONE,
                           WidePath(unnamedPath).c_str(), stream.Receive()),
              S_OK);
    ComPtr<IMFAttributes> attributes;
    ASSERT_EQ(stream.As(&attributes), S_OK);
    const std::string mimeType = GetParam();
    // Must be set before the resolver is given the stream, since this attribute is where it finds
    // the MIME type.
    ASSERT_EQ(attributes->SetString(MF_BYTESTREAM_CONTENT_TYPE, WidePath(mimeType).c_str()), S_OK);

    ComPtr<IMFSourceResolver> resolver;
    ASSERT_EQ(MFCreateSourceResolver(resolver.Receive()), S_OK);
    MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
    ComPtr<IUnknown> object;
    ASSERT_EQ(resolver->CreateObjectFromByteStream(stream.Get(), WidePath(unnamedPath).c_str(),
                                                   MF_RESOLUTION_MEDIASOURCE, nullptr, &type,
                                                   object.Receive()),
              S_OK);
    EXPECT_EQ(type, MF_OBJECT_MEDIASOURCE);
    ComPtr<IMFMediaSource> source;
    ASSERT_EQ(object->QueryInterface(IID_IMFMediaSource, source.ReceiveVoid()), S_OK);
    // Getting a source is not enough, as another registered handler may accept the same type; the
    // source must come from our DLL.
    EXPECT_TRUE(IsMadeByTralmoMf(source.Get()))
        << "the resolver picked another handler's source for " << mimeType;
    EXPECT_EQ(source->Shutdown(), S_OK);
}

// Spelt out rather than taken from the registration's own list.
const char* const kHandlerMimeTypes[] = {"audio/mod", "audio/x-it", "audio/x-xm", "audio/x-s3m",
                                         "audio/x-mod"};

INSTANTIATE_TEST_SUITE_P(MimeTypes, HandlerByMimeType, ::testing::ValuesIn(kHandlerMimeTypes),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names allow only letters, digits and underscores, so
                             // "audio/x-it" becomes "audio_x_it".
                             std::string name = info.param;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

} // namespace
