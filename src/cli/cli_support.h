// What every command of vantrel-cli shares: its arguments, the opened store, finding nodes by
// name, output and the two ways a command ends early.
#pragma once

#include "account_store.h"
#include "password_generator.h"

#include <QJsonObject>
#include <QStringList>
#include <cstdio>

namespace vantrel::cli {

constexpr int exitRefused = 1; // a rule of the store refused the change; check: something was found
constexpr int exitError = 2;

// Ends a command with exit code 2: a usage error or a failure, with the message.
struct CliError
{
    QString message;
};

// Ends a command with exit code 1: the window's own text for a change its rules refuse.
struct Refusal
{
    QString message;
};

struct Invocation
{
    QStringList arguments; // those after the command's name
    QString folder;        // the program folder
    QString type, before, into;
    bool withName = false;
    bool showProtected = false;
    bool breakLock = false;
    bool remove = false;            // key passphrase: remove the master passphrase
    QString group;                  // import-csv: the group of rows that name none
    bool passwords = false;         // check: the passwords' health instead of the folder's
    QString length, words;          // generate, as given
    PasswordOptions characterKinds; // generate: the kinds of character chosen
};

// Nodes by name as the tree shows them, letter case disregarded as the name rules do; throw
// CliError when there is none.
TreeNode &nodeNamed(const AccountTree &tree, const QString &name);
TreeNode &groupNamed(const AccountTree &tree, const QString &name);
TreeNode &entryNamed(const AccountTree &tree, const QString &name);
// An entry of a list type (general, bank, trade), or only of the general type.
TreeNode &listEntryNamed(const AccountTree &tree, const QString &name);
TreeNode &generalEntryNamed(const AccountTree &tree, const QString &name);

// All of standard input, decoded by its mark or, without one, as UTF-8 or GBK by its content (as
// import reads a file); throws CliError when it does not decode cleanly.
QString standardInput();
// All of standard input as it came.
QByteArray standardInputBytes();

// "-" for a file to write names standard output, for a pipe into another program; a file of
// that name is written as ./-.
bool isStandardOutput(const QString &path);
// Writes the bytes to standard output; throws CliError when they do not all get there.
void writeStandardOutput(const QByteArray &bytes);

void printLine(const QString &text, FILE *stream);
// One line on where the key ring keeps its keys, and what that means when it is files; one before
// it when a master passphrase seals them.
void printKeyPlace(const UserKey &ring);
void printJson(const QJsonObject &object);
void printJson(const QStringList &list);

} // namespace vantrel::cli
