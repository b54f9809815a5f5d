#pragma once

#include "widgets/seams.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Database;
class QSqlQuery;
class RecordSet;
class TFrm_Data;

// What every group of lines gets: the office built for this run and the lines asked for.
struct BenchContext
{
    TFrm_Data *data = nullptr;
    QString dir; // for files the lines write
    int customers = 0;
    int bills = 0;
    bool pg = false;
    int rtt = -1;         // --rtt: the simulated round trip in ms for the rtt lines; -1: not asked
    QStringList detailed; // customer codes that have one of each detail
    std::function<bool(const char *)> runs;
};

// A group of lines, run one after another; peak memory is printed per group.
struct BenchGroup
{
    const char *name;
    std::function<void(BenchContext &)> run;
};

namespace Bench {
double msSince(const QElapsedTimer &t);
// The best of `runs` timings of `work`, in ms.
double best(int runs, const std::function<void()> &work);
// name <TAB> ours_ms <TAB> baseline_ms <TAB> ratio (baseline < 0: none).
void line(const char *name, double ours, double baseline);
void note(const char *name, const QString &text);
long peakRssKb();

// Nothing is shown or opened while timing; messages go to stderr.
class QuietSeams : public Seams
{
public:
    int message(QWidget *, const QString &, const QString &text, Icon, int) override;
    bool openUrl(const QUrl &) override { return true; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString directory(QWidget *, const QString &, const QString &) override { return {}; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
};
// Starts the next group's peak from the memory in use now.
void resetPeak();
// The group's peak, across the restarts OurPeak makes.
long groupPeakKb();

// The peak memory of our side of some lines alone: before each of our runs the memory the bare
// loops freed is handed back to the system and the peak restarts from what is in use.
class OurPeak
{
public:
    void start();
    void stop();
    double mb() const { return m_kb / 1024.0; }

private:
    long m_kb = 0;
};
// Writes the rows of an executed statement (one column per entry of `cols`, the set's fields)
// as a bare constant-memory workbook: numbers as numbers, dates as dates, the rest as text,
// further sheets past a sheet's rows, as the grid export does.
bool bareXlsx(QSqlQuery &rows, const RecordSet &set, const QList<int> &cols, const QString &path);
} // namespace Bench

void customerLines(BenchContext &ctx);
void billLines(BenchContext &ctx);
// Adds bills spread over the customers, each with 1-5 cargo lines, and one activity and one
// quotation for every second bill. Written bare, in batches, in one transaction.
bool addBills(Database &db, int customers, int bills, QString *error);
void reportLines(BenchContext &ctx);
void importLines(BenchContext &ctx);
void rttLines(BenchContext &ctx);
