/*
 * Fills in failures and words the messages for files that cannot be played. Fail returns false in
 * every case, so a caller can report and leave in one statement; FailWith goes through it. The
 * message builders only return text, and their caller chooses the exit code.
 */
#include "player_failures.h"

#include "file_names.h"
#include "module_content.h"
#include "player_text.h"

bool Fail(PlayerFailure* failure, PlayerExit exit, const std::wstring& message)
{
    failure->exit = exit;
    failure->message = message;
    return false;
}

bool FailWith(PlayerFailure* failure, const std::wstring& what, HRESULT hr)
{
    return Fail(failure, PlayerExit::Failed, what + L" (" + HresultText(hr) + L")");
}

// The header's extern declarations give these constants external linkage; a namespace-scope const
// would otherwise stay private to this file.
const FrameworkWords kDirectShowWords = {L"DirectShow", L"source filter", L"tralmo.dll"};
const FrameworkWords kMediaFoundationWords = {L"Media Foundation", L"byte-stream handler", L"tralmo_mf.dll"};

std::wstring NotAModuleMessage(const FrameworkWords& words, const std::wstring& shownName)
{
    return shownName + L" is not a module that the " + words.reader + L" can read";
}

std::wstring NotRegisteredMessage(const FrameworkWords& words, const std::wstring& extension)
{
    return std::wstring(L"no ") + words.reader + L" is registered for " + extension + L" files: register " +
           words.dll + L" with regsvr32";
}

std::wstring NotPlayableMessage(const FrameworkWords& words, const std::wstring& loadPath,
                                const std::wstring& shownName, const std::wstring& what)
{
    const std::wstring extension = FileExtensionOf(shownName);
    const std::wstring registered =
        std::wstring(L"the ") + words.reader + L" is registered for .it, .xm, .s3m and .mod files";
    const std::wstring notThisOne =
        extension.empty() ? std::wstring(L", and it has no extension") : L", not " + extension;
    // The hint comes from the content at loadPath, the extension from shownName. For song.bin with
    // an IT signature the text ends "not .bin: rename it to end in .it"; without a signature the
    // general message below is used.
    const std::wstring looksLike = ModuleExtensionByContent(loadPath);
    if (!looksLike.empty()) {
        return shownName + L" looks like a module (its content is that of a " + looksLike + L" file), but " +
               registered + notThisOne + L": rename it to end in " + looksLike;
    }
    return shownName + L" " + what + L"; " + registered + notThisOne;
}
