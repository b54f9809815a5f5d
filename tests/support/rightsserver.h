#pragma once

#include "model/database.h"

#include <QString>

#include <functional>
#include <memory>

// A database on the test server set up as an office would have it: owned by a role of its
// own (not a superuser, with CREATEROLE), provisioned by it, with the operators' roles and
// rights. Every role name carries a prefix of its own, so tests can run side by side.
class RightsServer
{
public:
    // `beforeRights` runs as the owner between the tables and the rights (an older database);
    // without `withRights` the database stays as an older version left it.
    explicit RightsServer(const std::function<void(Database &)> &beforeRights = {},
                          bool withRights = true);
    ~RightsServer();

    // Empty when set up; else why not (and skip() tells whether to skip).
    QString reason() const { return m_reason; }
    bool skip() const { return m_skip; }

    QString prefix() const { return m_prefix; }
    QString database() const { return m_prefix + QStringLiteral("db"); }
    // Parameters for a login as `role` (without the prefix) with `password`, with the prefix.
    DbParams params(const QString &role, const QString &password) const;
    std::unique_ptr<Database> connect(const QString &role, const QString &password,
                                      QString *error = nullptr) const;
    // The owner's connection (who provisioned; not bound by the policies).
    Database &owner() { return *m_owner; }

    static inline const QString kOwnerPassword = QStringLiteral("owner-pw");
    static inline const QString kLoginPassword = QStringLiteral("login-pw");

private:
    DbParams serverParams(const QString &database) const;

    QString m_prefix;
    QString m_reason;
    bool m_skip = false;
    bool m_created = false;
    std::unique_ptr<Database> m_owner;
};
