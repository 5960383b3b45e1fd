#pragma once

#include "test_files.h"

// A folder for the files of one test.
using CsvFiles = VTestFiles;
