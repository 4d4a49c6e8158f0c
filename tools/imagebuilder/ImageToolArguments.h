#pragma once
// Command line of tarvik-image, parsed without touching any file so it can be tested.

#include <string>
#include <vector>

#include "machine/images/ImageBuilder.h"
#include "tools/imagebuilder/ImageSigning.h"

namespace tarvik::imagebuilder {

struct ImageToolCommand {
    ImageSpec spec;
    std::string outputPath;
};

// Parses the arguments after the program name into the image to build and its
// file. False with a message in error when they do not make a command.
bool ParseImageToolArguments(const std::vector<std::string>& args, ImageToolCommand& command,
                             std::string& error);

// The options of sign after its two file names.
bool ParseSignOptions(const std::vector<std::string>& options, ReleaseChoice& choice,
                      std::string& error);

std::string ImageToolUsage();

}  // namespace tarvik::imagebuilder
