// The office's own settings: its record (name, address, tax number, logo, invoice numbering),
// the billing defaults and the bank account that receives direct-debit collections. Each is one
// database row (EMPRESA, IVA_IRPF); these are the procedures the menus call.
#pragma once

#include <QString>
#include <QStringList>

class Consulta;
class TfrmEmpresa;

// "Configuración de la Empresa" (TfrmEmpresa) inside the main window: one window, found by its
// name "frmEmpresa"; an open one is brought forward. Returns the window (null when the office row
// could not be read, which has been shown).
TfrmEmpresa* MostrarEmpresa();

// "Configuración valores por defecto" (TfrmHonorariosHora), modally; returns when it closes.
void MostrarHonorariosHora();

// "Cuenta perceptora de los recibos domiciliados" (TfrmCuentaEmpresa), modally, with the office
// row in edit; returns true when "&Aceptar" wrote the account (already durable).
bool MostrarCuentaEmpresa();

// ---- the installation pictures (bmp/)

// The folders the installation pictures are looked up in, in order: the program folder's "bmp"
// and then the one of the folder the program was built from.
QStringList CarpetasBmp();
// Another list of folders (an installation that keeps its pictures elsewhere); empty goes back to
// the default ones.
void setCarpetasBmp(const QStringList& carpetas);
// The default office picture "escudoBlanco.bmp" from the first folder that has it; "" when none.
QString RutaEscudoBlanco();

// ---- the office row

// Fills a new EMPRESA row: its key from the generator GEN_REMESAS, 'N' in the two options and the
// country and currency the program started with (read from this row at the next start).
void nuevaFilaEmpresa(Consulta& q);

// ---- the folder of merged documents

// The folder a value of EMPRESA.CARPETA_DOCUMENTOS names: empty, "Pleitora" in the user's
// documents folder (his home's "Documentos" or what the desktop calls it); "~" or "~/x" and
// relative paths under the user's home; an absolute path as it is. The home is the root the
// program folder lives under (PLEITORA_UNIDAD, by default the user's home folder).
QString CarpetaDocumentosDeAjuste(const QString& valor);
// The folder where merged documents are written, from the office row, created when missing.
// Empty, with the reason in *error, when it cannot be created.
QString CarpetaDocumentos(QString* error = nullptr);
