/*
 * Turns the login and user dialogs' fields into outcomes and messages by reading the users table
 * through Database. checkLogin looks up one row by trimmed ID and compares the enciphered, trimmed
 * password with the stored NPASSWORD. It reports a database failure as an outcome rather than
 * letting it escape. loginMessage maps that outcome to the text shown, and validateUser checks the
 * user dialog's fields in order and returns the first message that applies.
 */
#include "shell/Users.h"

#include "data/Cipher.h"
#include "data/Database.h"
#include "data/SqlText.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Users {

LoginAttempt checkLogin(Database& db, const QString& userId, const QString& password)
{
    LoginAttempt attempt;
    const QString id = userId.trimmed();
    if (id.isEmpty()) {
        attempt.outcome = LoginAttempt::BlankId;
        return attempt;
    }
    try {
        QSqlQuery q = db.select(QStringLiteral("Select * from users where ID=") + sqlQuote(id));
        // Only the first matching row is read; any further rows with the same ID are ignored.
        if (!nextRow(q)) {
            attempt.outcome = LoginAttempt::UnknownId;
            return attempt;
        }
        const QSqlRecord r = q.record();
        // The stored password is held in enciphered form, so the typed one is trimmed and
        // enciphered before the comparison.
        if (Encipher(password.trimmed()) != r.value(QStringLiteral("NPASSWORD")).toString()) {
            attempt.outcome = LoginAttempt::BadPassword;
            return attempt;
        }
        attempt.outcome = LoginAttempt::Ok;
        attempt.wid = r.value(QStringLiteral("WID")).toInt();
        // Any nonzero PROGOPTIONS grants the options right.
        attempt.optionsRight = r.value(QStringLiteral("PROGOPTIONS")).toInt() != 0;
    } catch (const DbError&) {
        // A DbError leaves wid and optionsRight at their defaults of 0 and false.
        attempt.outcome = LoginAttempt::DatabaseError;
    }
    return attempt;
}

QString loginMessage(LoginAttempt::Outcome outcome)
{
    switch (outcome) {
    case LoginAttempt::BlankId:
        return QStringLiteral("The ID field cannot be blank");
    case LoginAttempt::UnknownId:
        return QStringLiteral("The ID does not exist");
    case LoginAttempt::BadPassword:
        return QStringLiteral("The password you have entered is invalid!");
    case LoginAttempt::Ok:
    case LoginAttempt::DatabaseError:
        // Ok and DatabaseError fall through to the empty text below, which the caller does not
        // show.
        break;
    }
    return QString();
}

QString validateUser(Database& db, const QString& id, const QString& firstName,
                     const QString& password, const QString& repeatPassword,
                     const QString& rememberedId)
{
    if (id.isEmpty())
        return QStringLiteral("The ID field cannot be blank!");
    if (firstName.isEmpty())
        return QStringLiteral("The firstname field cannot be blank!");
    QSqlQuery q = db.select(QStringLiteral("Select * from users where ID =") + sqlQuote(id));
    // An existing row is a clash only when the ID differs from rememberedId, so a user edited
    // without changing the ID finds its own row and passes.
    if (nextRow(q) && id != rememberedId)
        return QStringLiteral("The ID you have chosen already exists!");
    // An empty password skips the comparison, whatever the repeat field holds.
    if (!password.isEmpty() && password != repeatPassword)
        return QStringLiteral("The passwords you have typed do not match");
    // The enciphered form must fit the 30 characters the database keeps.
    if (password.size() > MaxPasswordLength)
        return QStringLiteral("The password is too long: use at most %1 characters.")
            .arg(MaxPasswordLength);
    // Empty text means every check passed and the dialog may close.
    return QString();
}

} // namespace Users
