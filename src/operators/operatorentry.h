#pragma once

class QWidget;
class TFrm_Data;

// What the main window's commands run.

// M_UserList "操作员管理": the operator list, modal, gone when closed.
void showOperatorList(TFrm_Data &data, QWidget *parent);
// N31 "修改我的登录密码": the password dialog, modal; does nothing while one is open.
void changeOwnPassword(TFrm_Data &data, QWidget *parent);
