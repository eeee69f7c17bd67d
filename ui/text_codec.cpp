/*
 * Converts between byte strings and QString with the system locale encoding, falling back to one
 * character per byte (Latin-1) when locale decoding would not give the same bytes back, and
 * reports which way the text was decoded so that editing can return the original bytes.
 */
#include "ui/text_codec.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

namespace qv {

namespace {

// Keep a leading byte-order mark as a character: the bytes are the user's.
constexpr auto kFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

bool FitsLatin1(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

std::string ToStdString(const QByteArray& bytes)
{
    return std::string(bytes.constData(), bytes.size());
}

} // namespace

DecodedText DecodeBytes(std::string_view bytes)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder decoder(QStringConverter::System, kFlags);
    QString text = decoder.decode(view);
    // Locale decoding is kept only if it round-trips: a lone 0xFF byte is invalid UTF-8 and fails
    // this test, so the whole text falls back to Latin-1.
    if (!decoder.hasError()) {
        QStringEncoder encoder(QStringConverter::System, kFlags);
        const QByteArray back = encoder.encode(text);
        if (!encoder.hasError() && QByteArrayView(back) == view)
            return {std::move(text), false};
    }
    return {QString::fromLatin1(view), true};
}

std::string EncodeTyped(const QString& text)
{
    QStringEncoder encoder(QStringConverter::System, kFlags);
    return ToStdString(encoder.encode(text));
}

std::string EncodeEdited(const QString& text, bool filledByteWise)
{
    // Byte-wise text whose characters all stay at or below U+00FF maps back byte for byte; one
    // higher character sends the whole text through the locale encoder.
    if (filledByteWise && FitsLatin1(text))
        return ToStdString(text.toLatin1());
    return EncodeTyped(text);
}

} // namespace qv
