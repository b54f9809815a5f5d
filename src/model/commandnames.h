/*
 * Every value is the exact text of its own identifier, letter for letter and case for case, so the
 * string a table row holds is spelt the same way as the C++ name that refers to it.
 */
#pragma once

// The names of the program's commands and of the menu items that rights govern: the command
// table registers them and the main window, the screens and every install…Commands file run
// and enable them by these names, so a misspelt name does not compile.
namespace CommandName {

// Being inline constexpr, each array has a single definition shared by every file that includes
// this header, and it can be used wherever a constant expression is needed.
inline constexpr char AddCust[] = "AddCust";
inline constexpr char EditCust[] = "EditCust";
inline constexpr char DelCust[] = "DelCust";
inline constexpr char SearchCust[] = "SearchCust";
inline constexpr char Cust_Category[] = "Cust_Category";
inline constexpr char Addbj[] = "Addbj";
// Some names start with a lower-case letter while their neighbours do not; the text keeps that
// case, so a name is copied as it stands and never normalised.
inline constexpr char editbj[] = "editbj";
inline constexpr char Delbj[] = "Delbj";
inline constexpr char AddContact[] = "AddContact";
inline constexpr char EditContact[] = "EditContact";
inline constexpr char DelContact[] = "DelContact";
inline constexpr char AddSchedule[] = "AddSchedule";
inline constexpr char EditSchedule[] = "EditSchedule";
inline constexpr char DelSchedule[] = "DelSchedule";
inline constexpr char AddBill[] = "AddBill";
inline constexpr char EditBill[] = "EditBill";
inline constexpr char DelBill[] = "DelBill";
// The casing differs from the M_ names that follow; it is kept exactly as written, because the
// program matches commands and menu items by this text.
inline constexpr char m_bj[] = "m_bj";
inline constexpr char M_jy[] = "M_jy";
inline constexpr char M_Backup[] = "M_Backup";
inline constexpr char M_Goods[] = "M_Goods";
inline constexpr char M_yh[] = "M_yh";
inline constexpr char M_yg[] = "M_yg";
inline constexpr char AddGoods[] = "AddGoods";
inline constexpr char EditGoods[] = "EditGoods";
inline constexpr char DelGoods[] = "DelGoods";
inline constexpr char Goods_Category[] = "Goods_Category";
inline constexpr char Addyg[] = "Addyg";
inline constexpr char edityg[] = "edityg";
inline constexpr char Delyg[] = "Delyg";
inline constexpr char Addyh[] = "Addyh";
inline constexpr char edityh[] = "edityh";
inline constexpr char Delyh[] = "Delyh";
inline constexpr char M_UserList[] = "M_UserList";
inline constexpr char M_Company[] = "M_Company";
inline constexpr char M_Other[] = "M_Other";
inline constexpr char ExportEmail[] = "ExportEmail";
inline constexpr char Sys_User[] = "Sys_User";
// Numbered names such as N31 are used as they stand; what they govern is decided by the command
// table and the screens, not by this header.
inline constexpr char N31[] = "N31";
inline constexpr char Sys_Relogin[] = "Sys_Relogin";
inline constexpr char N28[] = "N28";
inline constexpr char N27[] = "N27";
inline constexpr char N_MailSetup[] = "N_MailSetup";
inline constexpr char N25[] = "N25";
inline constexpr char M_ClearHistory[] = "M_ClearHistory";
inline constexpr char sys_Import[] = "sys_Import";
// Like every other entry, sss1 only has to match the registered text exactly, so renaming the
// constant without changing its value keeps existing rights rows working.
inline constexpr char sss1[] = "sss1";
inline constexpr char Excel2[] = "Excel2";
inline constexpr char M_designreport[] = "M_designreport";
inline constexpr char N11[] = "N11";
inline constexpr char N26[] = "N26";
inline constexpr char N53[] = "N53";
inline constexpr char MenuItem1[] = "MenuItem1";
inline constexpr char N55[] = "N55";
inline constexpr char N6[] = "N6";
inline constexpr char N2[] = "N2";
inline constexpr char MenuItem2[] = "MenuItem2";
inline constexpr char MenuItem3[] = "MenuItem3";
inline constexpr char N22[] = "N22";
inline constexpr char N36[] = "N36";
inline constexpr char N38[] = "N38";
inline constexpr char Sys_Other[] = "Sys_Other";
inline constexpr char Sys_Company[] = "Sys_Company";
inline constexpr char N_Awoke[] = "N_Awoke";
inline constexpr char N21[] = "N21";
inline constexpr char N47[] = "N47";
inline constexpr char N33[] = "N33";
inline constexpr char N43[] = "N43";
inline constexpr char TB_Nav[] = "TB_Nav";
// Adding a command means adding a constant here whose value matches its identifier, and then
// registering it under that constant.
inline constexpr char ToolButton5[] = "ToolButton5";

} // namespace CommandName
