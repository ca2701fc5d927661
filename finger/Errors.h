#pragma once

#include <QString>

#include <cstdint>

// The English text of a scanner library result code.
QString weGetErrorText(std::uint32_t code);
// Mode 0: a message box; any other mode: the text in the registered message label with the
// warning beep. Silent when no display is registered.
void wePrintError(std::uint32_t code, int mode);
// A prompt in the registered message label.
void PrintTextMsg(const QString& text);
