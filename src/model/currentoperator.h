#pragma once

#include <QObject>
#include <QString>

#include <array>

class Database;

// The operator who logged in: name, permit level and rights by position 1..100.
class CurrentOperator : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRightCount = 100;
    static constexpr int kMaxNameBytes = 20;

    using QObject::QObject;

    QString name() const { return m_name; }
    int permit() const { return m_permit; }
    bool isPlainUser() const { return m_permit == 1; }
    bool right(int position) const;
    bool loggedIn() const { return !m_name.isEmpty(); }

    // Names are kept trimmed and at most 20 bytes long, cut on a character boundary.
    static QString normalizeName(const QString &name);

    // Takes over a successful login: reads the permit level and the rights.
    bool login(Database &db, const QString &name, int permit);
    // Rights rows in UserAuthorityID order; positions after the last row are off.
    bool loadRights(Database &db);
    void setRight(int position, bool on);

signals:
    void changed();

private:
    QString m_name;
    int m_permit = 1;
    std::array<bool, kRightCount + 1> m_rights{};
};
