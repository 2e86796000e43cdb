// Script icons as the library decodes them: text from a script record, read as standard Base64
// and then as PNG by Qt's image reader. The input is taken two ways: as the icon text itself,
// and as PNG bytes that are first encoded, so that the fuzzer reaches the image decoder with
// well-formed Base64.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "src/library/scripticons.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QImage direct = quorin::ScriptIcons::decode(QString::fromUtf8(bytes));
    const QImage png = quorin::ScriptIcons::decode(QString::fromLatin1(bytes.toBase64()));
    for (const QImage* image : {&direct, &png}) {
        if (!image->isNull() && (image->width() <= 0 || image->height() <= 0)) std::abort();
        // Whatever the file declares, a decoded icon is never larger than the screens draw it.
        if (image->width() > quorin::ScriptIcons::kShownSide ||
            image->height() > quorin::ScriptIcons::kShownSide)
            std::abort();
    }
    return 0;
}
