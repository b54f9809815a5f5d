#pragma once

#include <QTranslator>

// Corrects a few of Qt's own Chinese texts that read wrong in a freight office: the size of a
// file is 大小, not 体积 (which here means a cargo volume). Installed after Qt's translations,
// so it is asked first; texts it does not know go on to Qt's.
class TermTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};
