#pragma once

class ReportLibrary;
class ReportRunner;
class TFrm_Main;

// Gives the report menus their work: the designer for "报表设置", the preview for "报表打印".
void installPrintCommands(TFrm_Main &main, ReportLibrary &library, ReportRunner &runner);
