#include "format/message_format.h"

#include <cstdint>

#include "format/conversions.h"
#include "format/directive.h"
#include "format/output.h"
#include "format/values.h"

namespace quillet::format {

std::size_t formatScriptMessage(char* area, std::size_t areaSize, const char* pattern,
                                std::va_list slots) {
    if (areaSize == 0) return 0;
    Output out(area, areaSize - 1);
    const char* f = pattern ? pattern : "";

    for (;;) {
        f = out.putLiteral(f);
        if (*f != '%' || out.full()) break;
        const char* const percent = f;

        // A bare %d or %s is nearly every conversion a game logs. Its directive is the
        // default one, so it goes straight to a conversion with nothing to lay out: parsing
        // it, the dispatch below and the general layout cost more than the conversion itself.
        // Same text as the general path.
        if (percent[1] == 'd' || percent[1] == 's') {
            const std::intptr_t slot = va_arg(slots, std::intptr_t);
            if (percent[1] == 'd') {
                putPlainDecimal(out, low32(slot));
            } else {
                putPlainString(out, slot);
            }
            f = percent + 2;
            continue;
        }

        Directive directive;
        const char* letter = parseDirective(percent + 1, directive);
        const auto directiveLength = static_cast<std::size_t>(letter - percent);
        if (*letter == '\0') {
            // The format ends inside a directive: it is copied as it stands.
            out.put(percent, directiveLength);
            f = letter;
            continue;
        }
        if (*letter == '%') {
            // Like the C library, "%%" ignores any width, and takes no slot.
            out.put('%');
            f = letter + 1;
            continue;
        }
        const Conversion* conversion = findConversion(*letter);
        if (!conversion) {
            // %n would write through a slot: like any unknown conversion it is copied as text
            // and takes no slot.
            out.put(percent, directiveLength + 1);
            f = letter + 1;
            continue;
        }

        if (directive.widthFromSlot) {
            const auto width = static_cast<std::int32_t>(low32(va_arg(slots, std::intptr_t)));
            if (width < 0) directive.left = true;
            // Widened first: the magnitude of INT32_MIN does not fit an int32_t.
            const std::int64_t magnitude = width < 0 ? -std::int64_t{width} : width;
            directive.width = static_cast<std::size_t>(magnitude);
        }
        if (directive.precisionFromSlot) {
            const auto precision = static_cast<std::int32_t>(low32(va_arg(slots, std::intptr_t)));
            directive.hasPrecision = precision >= 0;
            directive.precision = precision >= 0 ? static_cast<std::size_t>(precision) : 0;
        }
        const std::intptr_t slot = va_arg(slots, std::intptr_t);

        switch (conversion->kind) {
            case Kind::Integer:
                putInteger(out, directive, *conversion, low32(slot));
                break;
            case Kind::Char: {
                // A NUL would end the text early, so char 0 prints as nothing; its width still
                // pads, which keeps columns aligned.
                const char ch = static_cast<char>(static_cast<unsigned char>(low32(slot)));
                putText(out, directive, &ch, ch == '\0' ? 0 : 1);
                break;
            }
            case Kind::String:
                putString(out, directive, slot);
                break;
            case Kind::Pointer:
                putPointer(out, directive, slot);
                break;
            case Kind::Float:
                putFloat(out, directive, *conversion, low32(slot));
                break;
        }
        f = letter + 1;
    }
    return out.finish();
}

}  // namespace quillet::format
