// Rich text as the office keeps it: RTF read into a QTextDocument and written back from one.
// Covers what notes hold (paragraphs and line breaks, fonts and sizes, bold, italic, underline,
// strike-out, text and background colours, alignment, tabs, accents through \'hh and \uN) and
// passes over the rest of RTF (style sheets, pictures, fields' instructions, document info).
#pragma once

#include <QString>

class QTextDocument;

namespace plataforma {

// True when the text is RTF: it starts, after any blanks, with "{\rtf".
bool EsRtf(const QString& texto);

// Replaces the document's content by the text: RTF is read with its formatting; anything else is
// plain text and shown as it is. Malformed RTF (unbalanced braces, truncated escapes) keeps as
// much of its text as can be read.
void LeerRtf(const QString& texto, QTextDocument* documento);

// The document as RTF: an ANSI header (code page 1252) with its font and colour tables, one
// \par per paragraph, accents as \'hh and other characters as \uN with a '?' fallback. Pure
// ASCII, readable by LeerRtf and by the usual word processors.
QString EscribirRtf(const QTextDocument& documento);

// The plain text of a note (RTF or not), paragraphs separated by '\n'.
QString TextoDeRtf(const QString& texto);

} // namespace plataforma
