// The rules of case actions and predefined actions; see reglasactuaciones.h.
#include "reglasactuaciones.h"

#include "core/data/firebird.h"
#include "core/util/carpetas.h"
#include "core/util/utilidades.h"

#include <QDir>
#include <QFileInfo>

namespace {

// These are the merge sources PlanDisparadores understands: 56 merges against clients, 57 against
// case files. A template with any other source yields neither a step nor a warning.
constexpr int kFuenteClientes = 56;
constexpr int kFuenteExpedientes = 57;
// An hour as the price rule has always counted it (not an exact 1/24).
constexpr double kHora = 0.04166666667;

// Only "S", after trimming, restricts a user to their own actions.
bool restringido(const QString& soloSusExpedientes) { return soloSusExpedientes.trimmed() == QLatin1String("S"); }

// An invalid, null or blank value means no user was chosen, so no user filter is added.
bool elegido(const QVariant& codigo) { return codigo.isValid() && !codigo.isNull() && !codigo.toString().trimmed().isEmpty(); }

// A name or text compared whatever its capitals and accents; the pattern is cast to a length
// of its own, so that a pattern longer than the column (its '%' count) can still be bound.
QString contiene(const QString& columna, const QString& parametro)
{
    // For example, ("A.DESCRIPCION", "BUS_TEXTO") gives "A.DESCRIPCION COLLATE UNICODE_CI_AI LIKE
    // CAST(:BUS_TEXTO AS VARCHAR(1100))".
    return QStringLiteral("%1 COLLATE UNICODE_CI_AI LIKE CAST(:%2 AS VARCHAR(1100))").arg(columna, parametro);
}

// This is an inner join, so each listed action carries its case file's NUMERO and ANO, and actions
// with no matching case file are left out.
const QString kSeleccion = QStringLiteral(
    "select A.*, E.NUMERO, E.ANO from EXPEDIENTES E join EXPEDIENTES_ACTUACIONES A on E.CODIGO = A.CODEXPEDIENTE");

} // namespace

// ---------------------------------------------------------------- time and price

double DuracionActuacion(const QTime& inicio, const QTime& fin)
{
    // The result is a fraction of a day. Invalid times give 0, and an end before the start gives a
    // negative value. For example, 09:00 to 10:30 gives 5400000 / 86400000 = 0.0625.
    if (!inicio.isValid() || !fin.isValid()) return 0;
    return inicio.msecsTo(fin) / 86400000.0;
}

QDateTime TiempoActuacion(const QTime& inicio, const QTime& fin)
{
    // The duration becomes a date-time offset from fb::fechaCero. 0.0625 gives fechaCero plus
    // 1:30.
    const qint64 ms = qRound64(DuracionActuacion(inicio, fin) * 86400000.0);
    return fb::fechaCero().addMSecs(ms);
}

Currency ImporteActuacion(Currency fijo, Currency porHoras, Currency porUnidades, int unidades, double dias)
{
    // The first positive price wins: fixed, then per unit times units, then per hour. A zero or
    // negative fixed or unit price falls through to the hourly rate. For example, dias 0.0625
    // counts as 0.0625 / kHora ≈ 1.49999999988 hours.
    if (fijo > Currency()) return fijo;
    if (porUnidades > Currency()) return porUnidades * static_cast<int64_t>(unidades);
    return Currency::deDouble(porHoras.aDouble() * (dias / kHora));
}

Currency PrecioActuacion(Currency fijo, Currency porHoras, Currency porUnidades, int unidades, double dias)
{
    // The amount is truncated to two decimals, not rounded.
    return ImporteActuacion(fijo, porHoras, porUnidades, unidades, dias).truncado(2);
}

QStringList PreciosQueSeBorran(PrecioTecleado tecleado)
{
    switch (tecleado) {
    // The two other price columns are cleared when one is typed. Otherwise a leftover fixed price
    // would keep winning in ImporteActuacion over newly typed hourly or unit prices.
    case PrecioTecleado::Fijo: return {QStringLiteral("IMPORTE_HORAS"), QStringLiteral("IMPORTE_UNIDADES")};
    case PrecioTecleado::Horas: return {QStringLiteral("IMPORTE_FIJO"), QStringLiteral("IMPORTE_UNIDADES")};
    case PrecioTecleado::Unidades: return {QStringLiteral("IMPORTE_FIJO"), QStringLiteral("IMPORTE_HORAS")};
    }
    // This is reached only for a value outside the three cases, and it clears nothing.
    return {};
}

// ---------------------------------------------------------------- what a save sets off

QString MensajeSinCorreoCliente()
{
    return QStringLiteral("El cliente no tiene definido un correo electrónico, por lo que no \r\nes posible enviar el mail");
}

QString MensajeSinClientePrincipal(const QString& plantilla)
{
    return QStringLiteral("El expediente no tiene un cliente principal, por lo que no \r\nes posible generar el documento %1")
        .arg(plantilla);
}

QString MensajeSinPlantillaCorreo(const QString& guardada)
{
    return QStringLiteral("No se encuentra la plantilla de correo %1, por lo que no \r\nes posible enviar el mail").arg(guardada);
}

QList<PasoDisparo> PlanDisparadores(const DatosDisparo& d)
{
    QList<PasoDisparo> pasos;
    // Without a positive predefined code whose record was found (hayPredefinida), nothing is set
    // off.
    if (d.codPredefinida <= 0 || !d.hayPredefinida) return pasos;
    auto aviso = [&](const QString& texto, bool alCrear) {
        PasoDisparo p;
        p.tipo = PasoDisparo::Aviso;
        p.alCrear = alCrear;
        p.mensaje = texto;
        pasos << p;
    };
    // Each moment, creation or completion, can add one merge step or warning and one mail step or
    // warning, in that order.
    auto momento = [&](const AccionAutomatica& a, bool alCrear) {
        const QString word = a.word.trimmed();
        if (!word.isEmpty()) {
            PasoDisparo p;
            p.tipo = PasoDisparo::Combinar;
            p.alCrear = alCrear;
            p.plantilla = word;
            if (a.fuenteWord == kFuenteExpedientes) {
                p.condicion = QStringLiteral("AND E.CODIGO = %1").arg(d.codExpediente);
                pasos << p;
            } else if (a.fuenteWord == kFuenteClientes) {
                // A client merge needs the principal client. Without one, a warning naming the
                // template replaces the merge.
                if (d.clientePrincipal) {
                    p.condicion = QStringLiteral("where c.cliente_potencial ='N' AND CODIGO = %1").arg(*d.clientePrincipal);
                    pasos << p;
                } else {
                    aviso(MensajeSinClientePrincipal(word), alCrear);
                }
            }
        }
        if (!a.mail.trimmed().isEmpty()) {
            // Mail needs both a principal client and a non-blank client address. After that check,
            // the template must have resolved to a file (ficheroMail).
            if (!d.clientePrincipal || d.mailCliente.trimmed().isEmpty()) {
                aviso(MensajeSinCorreoCliente(), alCrear);
            } else if (a.ficheroMail.isEmpty()) {
                aviso(MensajeSinPlantillaCorreo(a.mail.trimmed()), alCrear);
            } else {
                PasoDisparo p;
                p.tipo = PasoDisparo::Correo;
                p.alCrear = alCrear;
                p.plantilla = a.ficheroMail;
                p.codExpediente = d.codExpediente;
                p.para = d.mailCliente.trimmed();
                // The subject is the first 120 characters of the predefined action's description.
                p.asunto = d.descripcionPredefinida.left(120);
                pasos << p;
            }
        }
    };
    // A new action that is already done gets both moments, with the creation steps listed before
    // the completion steps.
    if (d.nueva) momento(d.alCrear, true);
    if (d.realizada) momento(d.alFinalizar, false);
    return pasos;
}

// ---------------------------------------------------------------- management window

SentenciaSQL SentenciaGestionActuaciones(const FiltroActuaciones& f, const QString& soloSusExpedientes, int codUsuario)
{
    SentenciaSQL s;
    QVariantMap& p = s.parametros;
    // An empty date box leaves that end open (and so does not make the database walk the
    // dates index over every action).
    QString w = QStringLiteral(" where 1 = 1");
    if (!esFechaVacia(f.desde)) {
        w += QStringLiteral(" and A.FECHAACTUACION >= :BUS_DESDE");
        p.insert(QStringLiteral("BUS_DESDE"), fechaDesdeParametro(f.desde));
    }
    if (!esFechaVacia(f.hasta)) {
        // DATE holds the time of day here: the whole last day counts.
        w += QStringLiteral(" and A.FECHAACTUACION < :BUS_HASTA");
        p.insert(QStringLiteral("BUS_HASTA"), fechaHastaExclusiva(f.hasta));
    }
    switch (f.estado) {
    case EstadoActuaciones::Realizadas: w += QStringLiteral(" and A.REALIZADA = 'S'"); break;
    case EstadoActuaciones::Pendientes: w += QStringLiteral(" and A.REALIZADA = 'N'"); break;
    case EstadoActuaciones::Todas: break;
    }
    // A restricted user is always limited to their own code, and any user chosen in the filter is
    // ignored.
    if (restringido(soloSusExpedientes)) {
        w += QStringLiteral(" and A.CODUSUARIO = :BUS_USUARIO");
        p.insert(QStringLiteral("BUS_USUARIO"), codUsuario);
    } else if (elegido(f.usuario)) {
        w += QStringLiteral(" and A.CODUSUARIO = :BUS_USUARIO");
        p.insert(QStringLiteral("BUS_USUARIO"), f.usuario.toInt());
    }
    if (!f.texto.trimmed().isEmpty()) {
        w += QStringLiteral(" and ") + contiene(QStringLiteral("A.DESCRIPCION"), QStringLiteral("BUS_TEXTO"));
        p.insert(QStringLiteral("BUS_TEXTO"), patronContiene(f.texto));
    }
    // Parties as conditions of their own, not joins: an action is listed once however many of
    // its case file's parties match.
    if (!f.cliente.trimmed().isEmpty()) {
        w += QStringLiteral(" and exists (select 1 from EXPEDIENTES_CLIENTES CL join CLIENTES C on C.CODIGO = CL.CODCLIENTE "
                            "where CL.CODEXPEDIENTE = A.CODEXPEDIENTE and ")
             + contiene(QStringLiteral("C.APEYNOM"), QStringLiteral("BUS_CLIENTE")) + QLatin1Char(')');
        p.insert(QStringLiteral("BUS_CLIENTE"), patronContiene(f.cliente));
    }
    if (!f.contrario.trimmed().isEmpty()) {
        w += QStringLiteral(" and exists (select 1 from EXPEDIENTES_CONTRARIOS CC join CLIENTES_CON CON on CON.CODIGO = CC.CODCLIENTE "
                            "where CC.CODEXPEDIENTE = A.CODEXPEDIENTE and ")
             + contiene(QStringLiteral("CON.APEYNOM"), QStringLiteral("BUS_CONTRARIO")) + QLatin1Char(')');
        p.insert(QStringLiteral("BUS_CONTRARIO"), patronContiene(f.contrario));
    }
    // Within a date, a state or a case file, the actions in the order they were made.
    QString orden;
    // A.CODIGO breaks ties, so equal dates, states or case files always come out in the same
    // order.
    switch (f.orden) {
    case OrdenActuaciones::Fecha: orden = QStringLiteral(" order by A.FECHAACTUACION, A.CODIGO"); break;
    case OrdenActuaciones::Estado: orden = QStringLiteral(" order by A.REALIZADA, A.CODIGO"); break;
    case OrdenActuaciones::Expediente: orden = QStringLiteral(" order by A.CODEXPEDIENTE, A.CODIGO"); break;
    }
    // With no filters and Fecha order, this gives kSeleccion + " where 1 = 1 order by
    // A.FECHAACTUACION, A.CODIGO".
    s.sql = kSeleccion + w + orden;
    return s;
}

// This is the same selection with only the user restriction, and ordering by code on request.
SentenciaSQL SentenciaTodasActuaciones(const QString& soloSusExpedientes, int codUsuario, bool ordenado)
{
    SentenciaSQL s;
    s.sql = kSeleccion;
    if (restringido(soloSusExpedientes)) {
        s.sql += QStringLiteral(" where A.CODUSUARIO = :BUS_USUARIO");
        s.parametros.insert(QStringLiteral("BUS_USUARIO"), codUsuario);
    }
    if (ordenado) s.sql += QStringLiteral(" order by A.CODIGO");
    return s;
}

// ---------------------------------------------------------------- predefined actions

const QStringList& TitulosFidelizacion()
{
    // Built once: four named groups, then "Grupo 5" to "Grupo 18", which makes 18 entries, one per
    // fidelización tab.
    static const QStringList t = [] {
        QStringList l = {QStringLiteral("Fidelización Clientes"), QStringLiteral("Fidelización Expedientes"),
                         QStringLiteral("Fidelización Reclamaciones"), QStringLiteral("Fidelización Cobros")};
        for (int i = 5; i <= 18; ++i) l << QStringLiteral("Grupo %1").arg(i);
        return l;
    }();
    return t;
}

const QStringList& TitulosTrabajo()
{
    // 17 entries, one per work-order tab.
    static const QStringList t = {QStringLiteral("Jurídico"),           QStringLiteral("Fiscal"),
                                  QStringLiteral("Sociedades"),         QStringLiteral("Laboral"),
                                  QStringLiteral("Seguridad Social"),   QStringLiteral("Recursos y escritos"),
                                  QStringLiteral("Registros M. y P."),  QStringLiteral("Sucesiones"),
                                  QStringLiteral("Generales"),          QStringLiteral("Contabilidad"),
                                  QStringLiteral("Trabajos Potenciales"), QStringLiteral("Proyectos Externos"),
                                  QStringLiteral("Proyectos Internos"), QStringLiteral("Consultas"),
                                  QStringLiteral("Morosos"),            QStringLiteral("Circulares"),
                                  QStringLiteral("Grupo 17")};
    return t;
}

QString TituloPestana(const QString& titulo, const QString& porDefecto)
{
    // A title of only spaces counts as missing, so the default caption is used.
    const QString t = titulo.trimmed();
    return t.isEmpty() ? porDefecto : t;
}

SentenciaSQL SentenciaActuacionesGrupo(const QString& grupo, const QString& texto)
{
    SentenciaSQL s;
    // The group is bound exactly as given, which is the tab caption from grupoActual.
    s.sql = QStringLiteral("select * from ACTUACIONES where GRUPO = :GRUPO");
    s.parametros.insert(QStringLiteral("GRUPO"), grupo);
    if (!texto.trimmed().isEmpty()) {
        // Whatever its capitals and accents, at the start of the description.
        s.sql += QStringLiteral(" and DESCRIPCION COLLATE UNICODE_CI_AI STARTING WITH CAST(:TEXTO AS VARCHAR(1100))");
        s.parametros.insert(QStringLiteral("TEXTO"), textoEmpieza(texto));
    }
    s.sql += QStringLiteral(" order by ORDEN");
    return s;
}

QString CarpetaPlantillasCorreo()
{
    // The path is cleaned so that the prefix comparison in relativaACarpeta matches the cleaned
    // paths it is given.
    return QDir::cleanPath(CarpetaArchivos() + QStringLiteral("/PLANTILLAS_CORREO"));
}

namespace {

// Inside the folder: the relative path ("" when the file lies elsewhere).
QString relativaACarpeta(const QString& fichero)
{
    const QString carpeta = CarpetaPlantillasCorreo();
    const QString limpio = QDir::cleanPath(fichero);
    // The separator is required, so a sibling such as ".../PLANTILLAS_CORREO_OLD/x", or the folder
    // itself, is not inside. For example, folder F and file F/CITAS/a.wrl give "CITAS/a.wrl".
    if (!limpio.startsWith(carpeta + QLatin1Char('/'))) return {};
    return limpio.mid(carpeta.size() + 1);
}

// The file name of a path written on any system ("C:\CORREOS\CITA.WRL" gives CITA.WRL).
QString nombreDeFichero(const QString& ruta)
{
    // Both separators are searched. With neither present the index is -1 and the whole string is
    // returned.
    const int i = std::max(ruta.lastIndexOf(QLatin1Char('/')), ruta.lastIndexOf(QLatin1Char('\\')));
    return ruta.mid(i + 1);
}

// The file of that name in the folder, capitals aside ("" when none).
QString enCarpetaPorNombre(const QString& nombre)
{
    if (nombre.isEmpty()) return {};
    const QDir carpeta(CarpetaPlantillasCorreo());
    // An exact name is tried first. Otherwise the first directory entry equal to it in any
    // capitals is returned.
    if (QFileInfo(carpeta.filePath(nombre)).isFile()) return carpeta.filePath(nombre);
    for (const QString& f : carpeta.entryList(QDir::Files | QDir::Hidden))
        if (f.compare(nombre, Qt::CaseInsensitive) == 0) return carpeta.filePath(f);
    return {};
}

bool esAbsoluta(const QString& ruta)
{
    // A Windows drive or share counts as absolute too: it never lies inside the folder here.
    return ruta.startsWith(QLatin1Char('/')) || ruta.startsWith(QLatin1Char('\\'))
           || (ruta.size() > 1 && ruta.at(1) == QLatin1Char(':'));
}

} // namespace

// A file inside the folder is stored relative to it, and any other file keeps its trimmed path. A
// blank input gives "".
QString RutaGuardadaPlantillaCorreo(const QString& fichero)
{
    const QString f = fichero.trimmed();
    if (f.isEmpty()) return {};
    const QString relativa = relativaACarpeta(f);
    return relativa.isEmpty() ? f : relativa;
}

QString FicheroPlantillaCorreo(const QString& guardada)
{
    const QString g = guardada.trimmed();
    if (g.isEmpty()) return {};
    // A relative stored path is looked up inside the folder. If it does not exist, only a bare
    // name, with no '/', is retried in any capitals.
    if (!esAbsoluta(g)) {
        const QString dentro = QDir(CarpetaPlantillasCorreo()).filePath(g);
        // A relative path never climbs out of the folder.
        if (relativaACarpeta(dentro).isEmpty()) return {};
        if (QFileInfo(dentro).isFile()) return QDir::cleanPath(dentro);
        return g.contains(QLatin1Char('/')) ? QString() : enCarpetaPorNombre(g);
    }
    // An absolute path inside the folder resolves only to that exact existing file.
    if (!relativaACarpeta(g).isEmpty()) return QFileInfo(g).isFile() ? QDir::cleanPath(g) : QString();
    // An absolute path elsewhere prefers the file of the same name in the folder. For example,
    // "C:\CORREOS\CITA.WRL" finds cita.wrl there.
    const QString porNombre = enCarpetaPorNombre(nombreDeFichero(g));
    if (!porNombre.isEmpty()) return porNombre;
    // Otherwise only an existing '/'-rooted file is returned as it is. Drive or '\' paths not
    // found in the folder give "".
    return g.startsWith(QLatin1Char('/')) && QFileInfo(g).isFile() ? g : QString();
}
