/*
 * Holds the fixed descriptions of the general, bank and trade record panels and hands out the one
 * that belongs to an entry type. Each description is built from three parallel tables: the
 * controls with their places, the field editors and the list columns. Controls are tied together
 * by name strings, so a name in a field table or a kind must also stand in that panel's place
 * table. Columns and fields are tied by position: column 0 is the name, and column n shows field n
 * - 1.
 */
#include "record_panel_kinds.h"

#include <array>

namespace vantrel {

namespace {

// The hint of the bank and trade panels' first password field.
constexpr QStringView passwordHint = u"亦可是登录密码、刷卡密码等自行辨识。";

// Each table lists a panel's controls in its tab order.
constexpr ControlPlace generalPlaces[] = {
    {ControlKind::Label, "Label1", u"类型", {14, 12, 24, 12}},
    {ControlKind::ComboBox, "ComboBox1", {}, {41, 7, 88, 20}},
    {ControlKind::Edit, "LabeledEdit35", u"名称", {171, 7, 178, 20}},
    {ControlKind::Edit, "LabeledEdit24", u"帐号", {41, 34, 129, 20}},
    {ControlKind::PasswordEdit, "LabeledEdit25", u"密码", {222, 34, 129, 20}},
    {ControlKind::Edit, "LabeledEdit26", u"其他", {41, 60, 185, 20}},
    {ControlKind::SpeedButton, "SpeedButton1", u"添加", {247, 57, 74, 23}},
    {ControlKind::CancelButton, "SpeedButton8", u"取消编辑", {331, 57, 74, 23}},
    {ControlKind::RecordList, "ListView1", {}, {4, 85, 419, 283}},
};
// The order decides the column: LabeledEdit24 feeds column 1 "帐号", LabeledEdit25 column 2 "密码" and
// LabeledEdit26 column 3 "其他". The name editor, LabeledEdit35, is kept apart in the kind.
constexpr const char *generalFields[] = {"LabeledEdit24", "LabeledEdit25", "LabeledEdit26"};
// No widths are given, so each stays 0 and the four columns share the list evenly.
constexpr RecordColumn generalColumns[] = {{u"名称"}, {u"帐号"}, {u"密码"}, {u"其他"}};

constexpr ControlPlace bankPlaces[] = {
    {ControlKind::Edit, "LabeledEdit23", u"名称", {61, 6, 138, 20}},
    {ControlKind::Edit, "LabeledEdit13", u"卡号", {263, 6, 160, 20}},
    {ControlKind::Edit, "LabeledEdit21", u"卡号别名", {61, 32, 138, 20}},
    {ControlKind::PasswordEdit, "LabeledEdit14", u"刷卡密码", {263, 32, 160, 20}, nullptr, passwordHint},
    {ControlKind::Edit, "LabeledEdit18", u"网银帐号", {61, 58, 138, 20}},
    {ControlKind::PasswordEdit, "LabeledEdit19", u"登陆密码", {61, 83, 138, 20}},
    {ControlKind::PasswordEdit, "LabeledEdit15", u"支付密码", {263, 83, 128, 20}},
    {ControlKind::Edit, "LabeledEdit17", u"网址", {61, 109, 194, 20}},
    {ControlKind::SpeedButton, "SpeedButton6", u"打开", {275, 107, 45, 22}},
    {ControlKind::Edit, "LabeledEdit20", u"其他", {61, 135, 138, 20}},
    {ControlKind::SpeedButton, "SpeedButton4", u"添加", {219, 134, 74, 24}},
    {ControlKind::CancelButton, "SpeedButton10", u"取消编辑", {308, 134, 74, 24}},
    {ControlKind::RecordList, "ListView2", {}, {4, 162, 414, 203}},
};
// Must stay in step with bankColumns, one entry fewer because the name has its own editor.
// LabeledEdit14 at index 2 belongs to column 3, "刷卡密码". Match by position and not by caption: the
// editor labelled "卡号别名" fills the column headed "别名".
constexpr const char *bankFields[] = {"LabeledEdit13", "LabeledEdit21", "LabeledEdit14", "LabeledEdit18",
                                      "LabeledEdit19", "LabeledEdit15", "LabeledEdit17", "LabeledEdit20"};
// The fixed widths add up to 720 (seven of 80, then 110 and 50), well over the 414 given to
// ListView2, so the columns do not all fit in view at once.
constexpr RecordColumn bankColumns[] = {
    {u"名称", 80},     {u"卡号", 80},     {u"别名", 80},  {u"刷卡密码", 80}, {u"网银帐号", 80},
    {u"登录密码", 80}, {u"支付密码", 80}, {u"网址", 110}, {u"其他", 50},
};

constexpr ControlPlace tradePlaces[] = {
    {ControlKind::Edit, "LabeledEdit29", u"名称", {61, 6, 138, 20}},
    {ControlKind::Edit, "LabeledEdit34", u"主帐号", {61, 32, 138, 20}},
    {ControlKind::PasswordEdit, "LabeledEdit32", u"登录密码", {263, 32, 160, 20}, nullptr, passwordHint},
    {ControlKind::Edit, "LabeledEdit27", u"支付帐号", {61, 58, 138, 20}},
    {ControlKind::PasswordEdit, "LabeledEdit28", u"登陆密码", {263, 58, 160, 20}},
    {ControlKind::PasswordEdit, "LabeledEdit33", u"支付密码", {61, 83, 138, 20}},
    {ControlKind::Edit, "LabeledEdit31", u"密保邮箱", {263, 83, 160, 20}},
    {ControlKind::Edit, "LabeledEdit22", u"网址", {61, 109, 194, 20}},
    {ControlKind::SpeedButton, "SpeedButton5", u"打开", {275, 107, 45, 22}},
    {ControlKind::Edit, "LabeledEdit30", u"其他", {61, 135, 138, 20}},
    {ControlKind::SpeedButton, "SpeedButton7", u"添加", {219, 134, 74, 24}},
    {ControlKind::CancelButton, "SpeedButton9", u"取消编辑", {308, 134, 74, 24}},
    {ControlKind::RecordList, "ListView3", {}, {2, 161, 420, 204}},
};
// Position is what tells the two "登录密码" columns apart: LabeledEdit32 at index 1 fills column 2,
// LabeledEdit28 at index 3 fills column 4.
constexpr const char *tradeFields[] = {"LabeledEdit34", "LabeledEdit32", "LabeledEdit27", "LabeledEdit28",
                                       "LabeledEdit33", "LabeledEdit31", "LabeledEdit22", "LabeledEdit30"};
// Two columns say "登录密码": the main account's login password, then the payment account's.
constexpr RecordColumn tradeColumns[] = {
    {u"名称", 80},     {u"主帐号", 80},    {u"登录密码", 80}, {u"支付帐号", 110}, {u"登录密码", 80},
    {u"支付密码", 80}, {u"密保邮箱", 120}, {u"网址", 110},    {u"其他", 50},
};

// The values follow the member order of RecordPanelKind. Leaving out the last two keeps openButton
// and addressEditor null, as this panel has no address to open.
const RecordPanelKind generalKind{EntryType::General, "RzQQ",         generalPlaces,  "LabeledEdit35",
                                  generalFields,      "SpeedButton1", "SpeedButton8", "ListView1",
                                  generalColumns,     "ComboBox1"};
// The nullptr fills the nameChoice position, so that the two names after it land in openButton and
// addressEditor. The spans only refer to the tables above, which live as long as the program.
const RecordPanelKind bankKind{EntryType::Bank, "RzPWeb",       bankPlaces,      "LabeledEdit23",
                               bankFields,      "SpeedButton4", "SpeedButton10", "ListView2",
                               bankColumns,     nullptr,        "SpeedButton6",  "LabeledEdit17"};
const RecordPanelKind tradeKind{EntryType::Trade, "RzPTB",        tradePlaces,    "LabeledEdit29",
                                tradeFields,      "SpeedButton7", "SpeedButton9", "ListView3",
                                tradeColumns,     nullptr,        "SpeedButton5", "LabeledEdit22"};

} // namespace

// The reference is to an object with static lifetime, so a RecordPanel can hold it for as long as
// it exists.
const RecordPanelKind &recordPanelKind(EntryType type)
{
    switch (type) {
    case EntryType::Bank:
        return bankKind;
    case EntryType::Trade:
        return tradeKind;
    // Takes EntryType::General and every value without a case of its own, so a new type gets the
    // general panel until a case is added.
    default:
        return generalKind;
    }
}

} // namespace vantrel
