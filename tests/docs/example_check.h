// Runs the examples of a manual through quillet-run, each in a fresh folder, and says where
// the text and the plugin part: a call answering otherwise than its claim, a file whose
// content differs, a transcript quillet-run does not print.
#pragma once

#include <string>
#include <vector>

#include "example_forms.h"

namespace quillet::doc_examples {

struct Runner {
    std::string quilletRun;  // the program, run by the system's shell
    std::string sourceRoot;  // where the files a transcript names are found
    std::string workFolder;  // each example runs in a folder of its own below it
};

// Where `example` and what quillet-run did differ, each as "LINE: what"; none when they agree.
// `name` names the example's folder.
std::vector<std::string> checkExample(const Example& example, const Runner& runner,
                                      const std::string& name);

}  // namespace quillet::doc_examples
