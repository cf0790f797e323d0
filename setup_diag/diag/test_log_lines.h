// The rule lines that open and close each section of the test log, and the
// section headers inside them (77 characters each, without line feed).
#pragma once

// printf format: the step number 0-4 as one digit.
inline constexpr char kStepOpenerFormat[] =
    "--------------------------------{{ STEP %d }}---------------------------------";
inline constexpr char kEndLine[] =
    "--------------------------------{{  END   }}---------------------------------";
inline constexpr char kConfigSysHeader[] =
    "------------------------<<<<<<<< config.sys >>>>>>>>-------------------------";
inline constexpr char kAutoexecHeader[] =
    "------------------------<<<<<<<< autoexec.bat >>>>>>>>-----------------------";
inline constexpr char kIoMapHeader[] =
    "--------------------------<<<<<<<< IO MAP >>>>>>>>---------------------------";
inline constexpr char kEepromHeader[] =
    "----------------------<<<<<<<< EEPROM Contents >>>>>>>>----------------------";
inline constexpr char kDiagnosticsHeader[] =
    "----------------------<<<<<<<<<< Diagnostics >>>>>>>>>>----------------------";
