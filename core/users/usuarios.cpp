// Log-in, the logged-in user's record and password hashing; see usuarios.h.
#include "usuarios.h"

#include "contrasena.h"
#include "entrada.h"

#include "core/data/dm.h"
#include "core/state/globales.h"
#include "core/ui/mensajes.h"

#include <sodium.h>

#include <stdexcept>

namespace claves {

static void iniciarSodium()
{
    // sodium_init runs once, on the first call. The result is kept, so every later call throws
    // again if it failed.
    static const int r = sodium_init();
    if (r < 0) throw std::runtime_error("libsodium no se ha podido iniciar");
}

// Both hashing and plain comparison use this form, so " abc " and "ABC" match.
QString normalizar(const QString& clave) { return clave.trimmed().toUpper(); }

QString hash(const QString& clave)
{
    iniciarSodium();
    const QByteArray c = normalizar(clave).toUtf8();
    char salida[crypto_pwhash_STRBYTES];
    // The resulting string carries the algorithm, salt and limits, so coincide needs nothing else
    // to verify it.
    if (crypto_pwhash_str(salida, c.constData(), static_cast<unsigned long long>(c.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("No hay memoria para calcular la contraseña");
    return QString::fromLatin1(salida);
}

// Values starting with "$argon2" are taken as hashes; anything else is treated as an old plain
// password.
bool esHash(const QString& almacenada) { return almacenada.startsWith(QLatin1String("$argon2")); }

bool coincide(const QString& almacenada, const QString& tecleada)
{
    if (!esHash(almacenada)) return normalizar(almacenada) == normalizar(tecleada);
    iniciarSodium();
    const QByteArray h = almacenada.toLatin1();
    const QByteArray c = normalizar(tecleada).toUtf8();
    // Verification reads the salt and limits from the stored string; 0 means the password matches.
    return crypto_pwhash_str_verify(h.constData(), c.constData(), static_cast<unsigned long long>(c.size())) == 0;
}

} // namespace claves

// Several users may share a name. Each row's password is tried in CODIGO order, and the first
// match wins; rows with a NULL password never match.
int ComprobarAcceso(const QString& usuario, const QString& contrasena)
{
    int codigo = -1;
    QString almacenada;
    {
        fb::Sentencia s(dm->datos, dm->transacion,
                        QStringLiteral("SELECT CODIGO, ACCESO_CONTRASENA FROM USUARIOS WHERE USUARIO =:USUARIO ORDER BY CODIGO"));
        s.setParam(QStringLiteral("USUARIO"), usuario.trimmed());
        s.ejecutar();
        while (s.siguiente()) {
            const QVariant v = s.valor(1);
            if (v.isNull()) continue;
            if (claves::coincide(v.toString(), contrasena)) {
                codigo = s.valor(0).toInt();
                almacenada = v.toString();
                // The cursor is closed before the update below.
                s.cerrarCursor();
                break;
            }
        }
    }
    // A match against a plain password is rewritten as its hash in its own unit of work.
    if (codigo >= 0 && !claves::esHash(almacenada)) {
        // An old plain password: from now on only its hash is kept.
        UnidadTrabajo uow;
        dm->ejecutar(QStringLiteral("UPDATE USUARIOS SET ACCESO_CONTRASENA =:CLAVE WHERE CODIGO =:CODIGO"),
                     {{QStringLiteral("CLAVE"), claves::hash(contrasena)}, {QStringLiteral("CODIGO"), codigo}});
        uow.confirmar();
    }
    return codigo;
}

bool ValidarUsuario()
{
    // No window is shown when user 0 has no password, or when no user has a non-empty name. Both
    // cases load code 0, the built-in administrator.
    if (dm->escalar(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE CODIGO =0 AND ACCESO_CONTRASENA IS NULL")).toInt() == 1) {
        CargarPermisosUsuario(0);
        return true;
    }
    if (dm->escalar(QStringLiteral("SELECT COUNT(*) AS CUANTOS FROM USUARIOS WHERE USUARIO <>''")).toInt() <= 0) {
        CargarPermisosUsuario(0);
        return true;
    }
    TfrmEntrada entrada;
    // A cancelled window or a missing code refuses entry.
    if (entrada.exec() != QDialog::Accepted || entrada.codigoUsuario() < 0) return false;
    CargarPermisosUsuario(entrada.codigoUsuario());
    return true;
}

void CargarPermisosUsuario(int codigo)
{
    TRegistroPersonal p;
    // The flags in the order of the record, each with its column.
    const struct { QString TRegistroPersonal::*campo; const char* columna; } flags[] = {
        {&TRegistroPersonal::Administrador, "ADMINISTRADOR"},
        {&TRegistroPersonal::SoloSuAgenda, "SOLOSUAGENDA"},
        {&TRegistroPersonal::solosusexpedientes, "SOLOSUSEXPEDIENTES"},
        {&TRegistroPersonal::OcultarPrivilegios, "OCULTARPRIVILEGIOS"},
        {&TRegistroPersonal::OcultarConfiguracion, "OCULTARCONFIGURACION"},
        {&TRegistroPersonal::OcultarTablas, "OCULTARTABLAS"},
        {&TRegistroPersonal::OcultarFacturacion, "OCULTARFACTURACION"},
        {&TRegistroPersonal::OcultarDisenoPlantillas, "OCULTARDISENOPLANTILLAS"},
        {&TRegistroPersonal::OcultarDisenoFacturas, "OCULTARDISENOFACTURAS"},
        {&TRegistroPersonal::ocultarHacerFacturas, "OCULTAHACERFACTURAS"},
        {&TRegistroPersonal::ocultar_contabilidad, "OCULTAR_CONTABILIDAD"},
    };
    // Code 0 or below builds the administrator record without a query: every flag "N" except
    // Administrador, which is "S".
    if (codigo <= 0) {
        p.CodUsuario = 0;
        p.Usuario = QStringLiteral("ADMINISTRADOR");
        for (const auto& f : flags) p.*(f.campo) = QStringLiteral("N");
        p.Administrador = QStringLiteral("S");
    } else {
        const QVariantMap fila = dm->primeraFila(QStringLiteral(" SELECT * FROM USUARIOS WHERE CODIGO =:CODIGO "),
                                                 {{QStringLiteral("CODIGO"), codigo}});
        // When the row is missing, the code is kept, and the name and flags are left empty.
        p.CodUsuario = fila.isEmpty() ? codigo : fila.value(QStringLiteral("CODIGO")).toInt();
        p.Usuario = fila.value(QStringLiteral("USUARIO")).toString().trimmed();
        for (const auto& f : flags) p.*(f.campo) = fila.value(QLatin1String(f.columna)).toString().trimmed();
    }
    // personal is assigned in one step at the end, so an exception from the query leaves it as it
    // was.
    personal = p;
}

void GestionUsuarios()
{
    if (!permite(personal.OcultarPrivilegios)) {
        MostrarMensaje(QStringLiteral("No tiene derechos para poder acceder a esta zona"), mtInformacion, mbOk, 0);
        return;
    }
    // exec blocks until the window closes, and the window is destroyed on return.
    TfrmContrasena ventana;
    ventana.exec();
}
