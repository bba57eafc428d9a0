/*
 * Holds the fixed tables that name an entry's keys, their order and which of them are passwords.
 * The tables are tied by position: logins point into the site keys by index, and a record's values
 * line up with its type's keys. Each is built on the first call and handed out by reference, so
 * callers may keep the reference.
 */
#include "field_keys.h"

namespace vantrel {

const QList<FieldKey> &siteFieldKeys()
{
    static const QList<FieldKey> keys = {
        {"3389IP", false},    {"3389User", false}, {"3389Pas", true},  {"Domain", false}, {"DomainPas", true},
        {"DomainUrl", false}, {"FtpIP", false},    {"FtpUser", false}, {"FtpPas", true},  {"SqlIP", false},
        {"SqlUser", false},   {"SqlPas", true},    {"SqlLib", false},
    };
    return keys;
}

const QList<SiteLogin> &siteLogins()
{
    // Indexes count from 0 in siteFieldKeys(), as username, password, address: 7, 8, 6 are
    // FtpUser, FtpPas, FtpIP. Moving a site key means renumbering here.
    static const QList<SiteLogin> logins = {
        {u"远程桌面"_qs, 1, 2, 0, {0, 1, 2}},
        {u"域名"_qs, 3, 4, 5, {3, 4, 5}},
        {u"FTP"_qs, 7, 8, 6, {6, 7, 8}},
        {u"数据库"_qs, 10, 11, 9, {9, 10, 11, 12}},
    };
    return logins;
}

const QList<FieldKey> &recordKeys(EntryType type)
{
    static const QList<FieldKey> general = {
        {u"名称"_qs, false}, {u"帐号"_qs, false}, {u"密码"_qs, true}, {u"其他"_qs, false}};
    static const QList<FieldKey> bank = {{u"名称"_qs, false}, {u"卡号"_qs, false}, {u"别名"_qs, false},
                                         {u"刷密"_qs, true},  {u"网号"_qs, false}, {u"登密"_qs, true},
                                         {u"支密"_qs, true},  {u"网址"_qs, false}, {u"其他"_qs, false}};
    static const QList<FieldKey> trade = {{u"名称"_qs, false}, {u"主号"_qs, false},  {u"登密"_qs, true},
                                          {u"支号"_qs, false}, {u"支登密"_qs, true}, {u"支密"_qs, true},
                                          {u"密邮"_qs, false}, {u"网址"_qs, false},  {u"其他"_qs, false}};
    static const QList<FieldKey> none;
    switch (type) {
    case EntryType::General:
        return general;
    case EntryType::Bank:
        return bank;
    case EntryType::Trade:
        return trade;
    // A site falls through to the empty list, which isListType() reads as "keeps no records".
    case EntryType::Site:
        break;
    }
    return none;
}

bool isListType(EntryType type)
{
    return !recordKeys(type).isEmpty();
}

} // namespace vantrel
