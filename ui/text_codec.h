#pragma once
// Item texts, file names and messages are bytes; the window shows characters.
// Bytes are decoded with the system's locale encoding (UTF-8 on Linux, the
// ANSI code page on Windows). Bytes that are not valid in that encoding are
// shown one byte per character (Latin-1), which maps back without loss.

#include <QString>

#include <string>
#include <string_view>

namespace qv {

struct DecodedText {
    QString text;
    bool byteWise = false; // shown one byte per character (Latin-1)
};

// Decodes for display. Locale decoding is used only when it gives the bytes
// back exactly when encoded again; otherwise every byte becomes one character.
DecodedText DecodeBytes(std::string_view bytes);
inline QString DisplayText(std::string_view bytes)
{
    return DecodeBytes(bytes).text;
}

// Encodes typed text with the locale encoding.
std::string EncodeTyped(const QString& text);

// Encodes the text of a field that was filled byte-wise (DecodedText::byteWise)
// and may since have been edited: as long as every character still fits one
// byte, each maps back to its byte, so untouched bytes come back unchanged.
// A character beyond Latin-1 can only have been typed, and then the whole
// text is encoded with the locale encoding.
std::string EncodeEdited(const QString& text, bool filledByteWise);

} // namespace qv
