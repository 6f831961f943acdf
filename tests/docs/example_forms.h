// The examples of the manuals (docs/readme.txt, README.md) in the forms a reader sees and a
// test can run. Blocks are the paragraphs of a plain text, and the fenced blocks of Markdown.
//
//   A script example: a block of script statements, one a line, and // comments. A call's
//   comment may say what it returns: `// -> LOG_OK`, `// -> 1`, `// -> "game.log"`, then any
//   words. Each example runs on its own, in an empty folder.
//
//       int id = createLogger("game.log", LOG_OVERWRITE);   // -> 1, the first id
//       deleteLogger();                                     // -> LOG_OK
//
//   A file it leaves: a block that ends in "NAME reads:" or "NAME then reads:", then a block
//   that is the whole file (time stamps may show any time). A NAME with a location token
//   ("$SAVEGAMEDIR$/game.log") is looked for where quillet-run's stand-in engine puts it.
//
//       game.log then reads:
//
//         ---- Log Started ----
//         ---- Log Stopped ----
//
//   A transcript: a block whose first line is "$ quillet-run ARGUMENTS" and whose other lines
//   are what quillet-run prints, in order; a line "..." stands for any lines. Arguments that
//   name files of the project's root are taken from there; options and their values stand.
//
// A script line anywhere else (in a block with other text) is a fault of the text: it would
// go unchecked.
#pragma once

#include <string>
#include <vector>

namespace quillet::doc_examples {

struct Claim {
    int line;
    std::string text;  // a result code's name, a number, or a quoted text
};

struct FileClaim {
    int line;  // of the line that names the file
    std::string name;
    std::vector<std::string> lines;
};

struct Example {
    enum class Kind { Script, Transcript };
    Kind kind = Kind::Script;
    int line = 0;

    // Script: its lines as written; the claims of its calls, one per call (a claim of an empty
    // text says nothing); the files it leaves.
    std::vector<std::string> script;
    std::vector<Claim> calls;
    std::vector<FileClaim> files;

    // Transcript: quillet-run's arguments and the lines it prints.
    std::vector<std::string> arguments;
    std::vector<std::string> output;
};

struct Examples {
    std::vector<Example> examples;
    // "LINE: what", for text that breaks the forms.
    std::vector<std::string> faults;
};

Examples readExamples(const std::string& text, bool markdown);

}  // namespace quillet::doc_examples
