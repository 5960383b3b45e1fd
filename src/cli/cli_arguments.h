#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// The program's arguments as text. A file name whose bytes are not in the locale's encoding
// (say Latin-1 bytes on a UTF-8 system) has no exact QString: such an argument that names an
// existing file becomes a link, in a private temporary folder, to the file's real bytes, under the
// name as decoded. `links` keeps that folder for the life of the program.
QStringList DecodeArguments(int argc, char** argv, std::unique_ptr<QTemporaryDir>& links);

// Qt's own lines (image plug-ins such as libpng's warnings, platform start-up chatter) stay off
// stderr, which carries only this program's messages; critical and fatal ones still show.
void InstallQuietMessageHandler();
