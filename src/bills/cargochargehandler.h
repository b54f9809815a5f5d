#pragma once

#include <QObject>

class RecordSet;

// Keeps the computed values of cargo lines in step with what is typed, pasted or set by
// code: a change of chang, kuan, gao or Number recomputes caiji, tiji and then SaleMoney; a
// change of jifei, SalePrice or zzl recomputes SaleMoney. Empty values count as 0.
//
// The lines also feed the bill reports outside the bill editor, where nothing may change, so
// the handler acts only while it is switched on; the bill editor switches it on for as long
// as it is open.
class CargoChargeHandler : public QObject
{
    Q_OBJECT
public:
    explicit CargoChargeHandler(RecordSet &lines, QObject *parent = nullptr);

    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    // The line's amount from its basis, price and measures; a basis without a rule keeps the
    // amount as typed.
    void recomputeAmount(int row);

private:
    void onFieldChanged(int row, int field);
    void recomputeVolume(int row);
    double number(int row, const char *field) const;

    RecordSet &m_lines;
    bool m_enabled = false;
    // Set while the handler writes its own outputs, so that they set nothing off.
    bool m_writing = false;
};
