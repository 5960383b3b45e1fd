#pragma once

#include <QStringList>

int RunInfo(const QStringList& arguments);
int RunSamples(const QStringList& arguments);
