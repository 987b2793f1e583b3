/*
 * Checks that media types and smart pointers own what they point to: the format block and the
 * reference in pUnk. Most tests start from MakeType, which builds a PCM audio type with a six-byte
 * format, and then copy, assign, change or free it. Ownership is read off the reference count of a
 * CountingUnknown, which stands at 1 while the test alone holds it and rises by one for each
 * owner. Inner scopes end the owners' lives early, so that the count can be checked after their
 * destructors have run.
 */
#include "com_ptr.h"
#include "counting_unknown.h"
#include "media_type.h"

#include <gtest/gtest.h>

#include <uuids.h>

#include <cstring>
#include <utility>

namespace {

// The tests compare these bytes and their length but don't read them as a wave format, so any
// distinct values would serve.
const BYTE kFormat[] = {1, 2, 3, 4, 5, 6};

// With `unknown` given, the returned type owns one reference to it, so a fresh CountingUnknown
// goes from 1 to 2.
CMediaType MakeType(CountingUnknown* unknown = nullptr)
{
    CMediaType type(&MEDIATYPE_Audio);
    type.SetSubtype(&MEDIASUBTYPE_PCM);
    type.SetFormatType(&FORMAT_WaveFormatEx);
    EXPECT_TRUE(type.SetFormat(kFormat, sizeof(kFormat)));
    if (unknown != nullptr) {
        // pUnk is a plain pointer, so storing it counts nothing. The AddRef supplies the reference
        // that the type's destructor will release.
        type.pUnk = unknown;
        unknown->AddRef();
    }
    return type;
}

TEST(CMediaTypeTest, StartsAsFixedSizeSamplesOfOneByteAndNothingElse)
{
    const CMediaType type;
    EXPECT_TRUE(IsEqualGUID(type.majortype, GUID_NULL));
    EXPECT_TRUE(IsEqualGUID(type.subtype, GUID_NULL));
    EXPECT_TRUE(IsEqualGUID(type.formattype, GUID_NULL));
    EXPECT_EQ(type.bFixedSizeSamples, TRUE);
    EXPECT_EQ(type.bTemporalCompression, FALSE);
    EXPECT_EQ(type.lSampleSize, 1u);
    EXPECT_EQ(type.cbFormat, 0u);
    EXPECT_EQ(type.pbFormat, nullptr);
    EXPECT_EQ(type.pUnk, nullptr);
}

TEST(CMediaTypeTest, CopiesOwnTheirFormatBlockAndTheirReference)
{
    CountingUnknown unknown;
    {
        const CMediaType original = MakeType(&unknown);
        EXPECT_EQ(unknown.references, 2);
        {
            const CMediaType copy(original);
            // A shared block would be freed twice, once by each destructor, so equal contents at
            // different addresses are what is wanted.
            EXPECT_NE(copy.pbFormat, original.pbFormat);
            ASSERT_EQ(copy.cbFormat, sizeof(kFormat));
            EXPECT_EQ(std::memcmp(copy.pbFormat, kFormat, sizeof(kFormat)), 0);
            EXPECT_EQ(copy.pUnk, &unknown);
            EXPECT_EQ(unknown.references, 3);
            EXPECT_TRUE(copy == original);
        }
        EXPECT_EQ(unknown.references, 2);
    }
    EXPECT_EQ(unknown.references, 1);
}

TEST(CMediaTypeTest, AssignmentReleasesWhatItHeldAndSurvivesSelfAssignment)
{
    CountingUnknown first;
    CountingUnknown second;
    CMediaType target = MakeType(&first);
    const CMediaType source = MakeType(&second);

    // Both counts start at 2. The assignment drops the target's reference to `first` (2 to 1) and
    // adds one to `second` (2 to 3).
    target = source;
    EXPECT_EQ(first.references, 1);
    EXPECT_EQ(second.references, 3);
    EXPECT_NE(target.pbFormat, source.pbFormat);

    const CMediaType& alias = target;
    // The target is now both sides of the assignment. Freeing the old contents before copying
    // would lose the format, and a missing or extra release would move the count away from 3.
    target = alias;
    EXPECT_EQ(second.references, 3);
    ASSERT_NE(target.pbFormat, nullptr);
    EXPECT_EQ(std::memcmp(target.pbFormat, kFormat, sizeof(kFormat)), 0);
}

TEST(CMediaTypeTest, EqualityComparesTypesAndFormatButNotSampleFields)
{
    struct Case {
        const char* name;
        void (*change)(CMediaType&);
        bool equal;
    };
    // Differs from kFormat in the last byte alone, so a comparison that stops early would miss it.
    // It is static because a lambda without captures, as a function pointer needs, can't use an
    // ordinary local array.
    static BYTE otherFormat[sizeof(kFormat)] = {1, 2, 3, 4, 5, 7};
    const Case cases[] = {
        {"major type", [](CMediaType& t) { t.SetType(&MEDIATYPE_Video); }, false},
        {"subtype", [](CMediaType& t) { t.SetSubtype(&MEDIASUBTYPE_IEEE_FLOAT); }, false},
        {"format type", [](CMediaType& t) { t.SetFormatType(&FORMAT_None); }, false},
        {"format length", [](CMediaType& t) { t.ReallocFormatBuffer(sizeof(kFormat) - 1); }, false},
        {"last format byte", [](CMediaType& t) { t.SetFormat(otherFormat, sizeof(otherFormat)); }, false},
        {"no format", [](CMediaType& t) { t.ResetFormatBuffer(); }, false},
        {"sample size", [](CMediaType& t) { t.SetSampleSize(4096); }, true},
        {"variable size", [](CMediaType& t) { t.SetVariableSize(); }, true},
        {"temporal compression", [](CMediaType& t) { t.SetTemporalCompression(TRUE); }, true},
    };
    for (const Case& c : cases) {
        // A new pair for each case keeps one change from carrying over into the next.
        const CMediaType base = MakeType();
        CMediaType changed = MakeType();
        c.change(changed);
        // Equality is asked both ways round, and != has to give the opposite answer.
        EXPECT_EQ(base == changed, c.equal) << c.name;
        EXPECT_EQ(changed == base, c.equal) << c.name;
        EXPECT_EQ(base != changed, !c.equal) << c.name;
    }
}

TEST(CMediaTypeTest, FormatLengthWithoutBlockIsNeverEqualAndNeverRead)
{
    CMediaType broken = MakeType();
    // The block is freed behind the type's back, leaving a length of six with a null pointer. A
    // comparison or copy that trusted the length would read through that null.
    CoTaskMemFree(broken.pbFormat);
    broken.pbFormat = nullptr; // cbFormat still claims six bytes
    const CMediaType good = MakeType();
    EXPECT_FALSE(broken == good);
    EXPECT_FALSE(good == broken);

    // A copy of such a type has no format rather than a wild one.
    const CMediaType copy(broken);
    EXPECT_EQ(copy.cbFormat, 0u);
    EXPECT_EQ(copy.pbFormat, nullptr);
    // Makes length and pointer agree again before the destructor runs.
    broken.cbFormat = 0;
}

TEST(CMediaTypeTest, FormatBufferIsKeptForTheSameLengthAndReplacedOtherwise)
{
    CMediaType type;
    BYTE* first = type.AllocFormatBuffer(18);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(type.FormatLength(), 18u);
    // Asking for the length already held gives back the same block, so a pointer taken earlier
    // stays good.
    EXPECT_EQ(type.AllocFormatBuffer(18), first);

    std::memcpy(first, kFormat, sizeof(kFormat));
    // The first six of the 18 bytes were filled, and they have to survive the growth to 40.
    // `first` must not be used from here on, since the block may have moved.
    BYTE* longer = type.ReallocFormatBuffer(40);
    ASSERT_NE(longer, nullptr);
    EXPECT_EQ(type.FormatLength(), 40u);
    EXPECT_EQ(std::memcmp(longer, kFormat, sizeof(kFormat)), 0);

    // A length of zero drops the block, so null is the expected answer here and not a sign of
    // failed allocation.
    EXPECT_EQ(type.AllocFormatBuffer(0), nullptr);
    EXPECT_EQ(type.FormatLength(), 0u);
    EXPECT_EQ(type.Format(), nullptr);
}

TEST(CMediaTypeTest, InitMediaTypeReleasesFormatAndReference)
{
    CountingUnknown unknown;
    CMediaType type = MakeType(&unknown);
    // The count has to fall from 2 to 1 here, while `type` is still alive, and not only at its
    // destructor.
    type.InitMediaType();
    EXPECT_EQ(unknown.references, 1);
    EXPECT_EQ(type.pbFormat, nullptr);
    EXPECT_EQ(type.cbFormat, 0u);
    EXPECT_FALSE(type.IsValid());
    EXPECT_EQ(type.lSampleSize, 1u);
}

TEST(MediaTypeHelpersTest, CreateAndDeleteHandOutIndependentCopies)
{
    CountingUnknown unknown;
    const CMediaType original = MakeType(&unknown);
    AM_MEDIA_TYPE* copy = CreateMediaType(&original);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->pbFormat, original.pbFormat);
    // The temporary takes a reference of its own and gives it up at the end of this statement, so
    // the next line counts three: the test, `original` and `copy`.
    EXPECT_TRUE(original == CMediaType(*copy));
    EXPECT_EQ(unknown.references, 3);
    DeleteMediaType(copy);
    EXPECT_EQ(unknown.references, 2);
    DeleteMediaType(nullptr);

    // Left uninitialised, so CopyMediaType has to treat it as output only and not free what it
    // seems to hold.
    AM_MEDIA_TYPE plain;
    ASSERT_EQ(CopyMediaType(&plain, &original), S_OK);
    EXPECT_EQ(unknown.references, 3);
    // Frees what the structure owns but not the structure, which is on the stack here.
    // DeleteMediaType frees both, and so suits what CreateMediaType returned.
    FreeMediaType(plain);
    EXPECT_EQ(unknown.references, 2);
    EXPECT_EQ(plain.pbFormat, nullptr);
    EXPECT_EQ(plain.cbFormat, 0u);
    EXPECT_EQ(plain.pUnk, nullptr);
}

TEST(CMediaTypeTest, PartialTypesMatchOnWhatTheySet)
{
    const CMediaType full = MakeType();
    EXPECT_FALSE(full.IsPartiallySpecified());

    struct Case {
        const char* name;
        const GUID* major;
        const GUID* sub;
        bool matches;
    };
    const Case cases[] = {
        {"nothing set", &GUID_NULL, &GUID_NULL, true},
        {"major type only", &MEDIATYPE_Audio, &GUID_NULL, true},
        {"major and subtype", &MEDIATYPE_Audio, &MEDIASUBTYPE_PCM, true},
        {"other major type", &MEDIATYPE_Video, &GUID_NULL, false},
        {"other subtype", &MEDIATYPE_Audio, &MEDIASUBTYPE_IEEE_FLOAT, false},
    };
    for (const Case& c : cases) {
        CMediaType partial(c.major);
        partial.SetSubtype(c.sub);
        // No case sets a format type, so even "major and subtype" is still partial. A GUID left at
        // GUID_NULL matches anything, while one that is set has to be equal.
        EXPECT_TRUE(partial.IsPartiallySpecified()) << c.name;
        EXPECT_EQ(full.MatchesPartial(&partial), c.matches) << c.name;
    }
}

TEST(ComPtrTest, CountsReferencesThroughCopyMoveReceiveAndDetach)
{
    CountingUnknown unknown;
    {
        ComPtr<IUnknown> first(&unknown);
        EXPECT_EQ(unknown.references, 2);
        ComPtr<IUnknown> copy = first;
        EXPECT_EQ(unknown.references, 3);
        // A move hands the reference over: the count stays at 3 and the source is left empty.
        ComPtr<IUnknown> moved = std::move(copy);
        EXPECT_EQ(unknown.references, 3);
        EXPECT_FALSE(copy);

        *moved.Receive() = nullptr; // Receive releases what it held
        EXPECT_EQ(unknown.references, 2);

        ComPtr<IUnknown> queried;
        EXPECT_EQ(first.As(&queried), S_OK);
        EXPECT_EQ(unknown.references, 3);

        // Detach gives the pointer up without releasing it, so the count stays at 3. Attach takes
        // it back without adding a reference; without that step one would leak and the last check
        // would find 2.
        IUnknown* detached = first.Detach();
        EXPECT_EQ(detached, &unknown);
        EXPECT_EQ(unknown.references, 3);
        first.Attach(detached);
    }
    EXPECT_EQ(unknown.references, 1);
}

} // namespace
