// The four forms in which a script function addresses loggers, and the ends of their names:
// setLoggerOptions (the active logger), setLoggerOptionsById, setLoggerOptionsByName and
// setLoggerOptionsAll (every logger).
#pragma once

namespace quillet {

enum class Form { Active, Id, Name, All };

constexpr const char* formSuffix(Form form) {
    switch (form) {
        case Form::Active:
            return "";
        case Form::Id:
            return "ById";
        case Form::Name:
            return "ByName";
        case Form::All:
            return "All";
    }
    return "";
}

}  // namespace quillet
