#include "GlobalSearchText.h"

#include "platform/Text.h"

#include <cstring>

namespace GlobalSearchText {

namespace {

// The length of the UTF-8 sequence that starts with lead, and whether its scalar is kept in the compact form.
int scalarAt(const char* at, const char* end, bool& kept)
{
    const auto lead = quint8(*at);
    if (lead < 0x80) {
        kept = isAsciiAlphanumeric(lead);
        return 1;
    }
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (end - at < length) {
        kept = false;
        return int(end - at);
    }
    char32_t scalar = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        scalar = (scalar << 6) | (quint8(at[i]) & 0x3F);
    kept = Text::keptInCompact(scalar);
    return length;
}

// Whether the compact token (letters and digits only) follows from at on, the scalars that the compact form drops
// being skipped.
bool compactMatchAt(const char* at, const char* end, std::string_view token)
{
    size_t matched = 0;
    while (matched < token.size() && at < end) {
        bool kept = false;
        const int length = scalarAt(at, end, kept);
        if (kept) {
            if (token.size() - matched < size_t(length) || std::memcmp(at, token.data() + matched, size_t(length)) != 0)
                return false;
            matched += size_t(length);
        }
        at += length;
    }
    return matched == token.size();
}

} // namespace

// Whether the compact form of the folded text (UTF-8) holds the compact token, read in place: a match starts at a
// scalar that begins with the token's first byte, which is never a continuation byte.
bool compactContains(std::string_view folded, std::string_view compactToken)
{
    if (compactToken.empty())
        return true;
    const char* at = folded.data();
    const char* const end = at + folded.size();
    while (at < end) {
        const auto* found = static_cast<const char*>(std::memchr(at, compactToken.front(), size_t(end - at)));
        if (!found)
            return false;
        if (compactMatchAt(found, end, compactToken))
            return true;
        at = found + 1;
    }
    return false;
}

bool aWordStartsWith(std::string_view folded, std::string_view token, std::string_view compactToken)
{
    const std::string_view wanted = compactToken.empty() ? token : compactToken;
    if (wanted.empty())
        return true;
    const char first = wanted.front();
    const char* at = folded.data();
    const char* const end = at + folded.size();
    while (at < end) {
        // Most words begin with an ASCII letter or digit, told apart from the token by its first byte alone.
        const auto lead = quint8(*at);
        if (compactToken.empty() || (lead < 0x80 && isAsciiAlphanumeric(lead))) {
            if (*at == first
                && (compactToken.empty()
                        ? size_t(end - at) >= token.size() && std::memcmp(at, token.data(), token.size()) == 0
                        : compactMatchAt(at, end, compactToken)))
                return true;
        } else {
            // The word's first letter or digit: the words that start before it and have none share it.
            bool kept = false;
            int length = scalarAt(at, end, kept);
            while (!kept && at + length < end) {
                at += length;
                length = scalarAt(at, end, kept);
            }
            if (!kept)
                return false;
            if (*at == first && compactMatchAt(at, end, compactToken))
                return true;
        }
        const auto* space = static_cast<const char*>(std::memchr(at, ' ', size_t(end - at)));
        if (!space)
            return false;
        at = space + 1;
    }
    return false;
}

// The order of two titles where it shows at their first difference, 0 where only the collator can tell: up to there
// the titles hold the same characters (ASCII ones of any case), which weigh the same; there, an ASCII letter or digit
// in each decides, digits before letters, as no letter or digit of ASCII is ignored or joined to its neighbours by the
// collation. Most ties of a search are told so, without the collator, which costs far more.
int byFirstDifference(const QString& a, const QString& b)
{
    const qsizetype length = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t first = a.at(i).unicode();
        const char16_t second = b.at(i).unicode();
        if (first == second)
            continue;
        const char16_t lowerFirst = asciiLower(first);
        const char16_t lowerSecond = asciiLower(second);
        if (lowerFirst == lowerSecond && first < 0x80)
            continue;
        if (!isAsciiAlphanumeric(lowerFirst) || !isAsciiAlphanumeric(lowerSecond))
            return 0;
        return lowerFirst < lowerSecond ? -1 : 1;
    }
    return 0;
}

} // namespace GlobalSearchText
