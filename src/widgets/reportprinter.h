#pragma once

#include <QString>

class QWidget;

// How screens below the app ask for a report: the app installs the real printer; without one
// the buttons answer that the function is still to come.
class ReportPrinter
{
public:
    // Where the cargo lines come from: the bill editor prints the lines it holds; the
    // workspace prints the stored lines of the current bill.
    enum class Lines { AsHeld, OfCurrentBill };

    virtual ~ReportPrinter() = default;
    virtual void preview(QWidget *parent, const QString &report, Lines lines) = 0;
    // Fills Memo_BigMoney with the current bill's total in words, then previews.
    virtual void previewWithAmountInWords(QWidget *parent, const QString &report, Lines lines) = 0;

    static ReportPrinter *current();
    static void install(ReportPrinter *printer);

    // The installed printer's work, or "该功能尚未完成" without one.
    static void previewReport(QWidget *parent, const QString &report, Lines lines);
    static void printWithAmountInWords(QWidget *parent, const QString &report, Lines lines);
};
