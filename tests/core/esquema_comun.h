// What the schema tests compare: a database's catalogue and its rows as text, older databases
// built once and copied, and the start of the program in a child process (ayudante_esquema) that
// may be killed at a chosen step of the upgrade.
#pragma once

#include "support/entorno.h"
#include "core/data/dm.h"
#include "core/data/esquema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <algorithm>

namespace esquema_prueba {

inline QStringList filas(fb::BaseDatos& bd, fb::Transaccion& tr, const QString& sql)
{
    QStringList r;
    fb::Sentencia s(bd, tr, sql);
    s.ejecutar();
    while (s.siguiente()) {
        QStringList v;
        for (int i = 0; i < int(s.columnas().size()); ++i) {
            const QVariant x = s.valor(i);
            v << (x.isNull() ? QStringLiteral("<nulo>") : x.toString());
        }
        r << v.join('|');
    }
    return r;
}

// The source text of procedures and triggers, told by a digest.
inline QString huella(const QString& texto)
{
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The catalogue of a database as text: tables and columns with their types, collations and
// nullability, procedures with their parameters and source, triggers with their table, kind,
// position, state and source, constraints, indexes with their columns or expression,
// generators, exceptions, domains and collations. Two databases with the same text have the
// same schema.
inline QString catalogo(fb::BaseDatos& bd)
{
    fb::Transaccion tr;
    tr.anadirBase(&bd);
    tr.iniciar();
    QStringList partes;
    partes << filas(bd, tr,
                    "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ':' || F.RDB$FIELD_TYPE || '/' || "
                    "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) || '/' || COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
                    "|| '/' || COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, -1) || '/' || RF.RDB$FIELD_POSITION "
                    "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                    "WHERE RF.RDB$SYSTEM_FLAG = 0 ORDER BY 1");
    partes << filas(bd, tr,
                    "SELECT TRIM(RDB$PROCEDURE_NAME) || '.' || TRIM(RDB$PARAMETER_NAME) || ':' || RDB$PARAMETER_TYPE || ':' || "
                    "RDB$PARAMETER_NUMBER FROM RDB$PROCEDURE_PARAMETERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    {
        fb::Sentencia s(bd, tr,
                        "SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
        s.ejecutar();
        while (s.siguiente()) partes << "PROC " + s.valor(0).toString() + ':' + huella(s.valor(1).toString());
    }
    {
        fb::Sentencia s(bd, tr,
                        "SELECT TRIM(RDB$TRIGGER_NAME) || ':' || COALESCE(TRIM(RDB$RELATION_NAME), '') || ':' || "
                        "RDB$TRIGGER_TYPE || ':' || RDB$TRIGGER_SEQUENCE || ':' || COALESCE(RDB$TRIGGER_INACTIVE, 0), "
                        "RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
        s.ejecutar();
        while (s.siguiente()) partes << "TRIG " + s.valor(0).toString() + ':' + huella(s.valor(1).toString());
    }
    partes << filas(bd, tr,
                    "SELECT TRIM(RDB$RELATION_NAME) || ':' || TRIM(RDB$CONSTRAINT_TYPE) || ':' || TRIM(RDB$INDEX_NAME) "
                    "FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$' AND "
                    "RDB$CONSTRAINT_TYPE <> 'NOT NULL' ORDER BY 1");
    partes << filas(bd, tr,
                    "SELECT TRIM(I.RDB$INDEX_NAME) || ':' || TRIM(I.RDB$RELATION_NAME) || ':' || COALESCE(I.RDB$UNIQUE_FLAG, 0) "
                    "|| ':' || COALESCE(I.RDB$INDEX_TYPE, 0) || ':' || COALESCE(I.RDB$INDEX_INACTIVE, 0) || ':' || "
                    "COALESCE((SELECT LIST(TRIM(S.RDB$FIELD_NAME)) FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = "
                    "I.RDB$INDEX_NAME), '') || ':' || COALESCE(CAST(I.RDB$EXPRESSION_SOURCE AS VARCHAR(2000)), '') "
                    "FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    partes << filas(bd, tr,
                    "SELECT 'GEN ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    partes << filas(bd, tr,
                    "SELECT 'EXC ' || TRIM(RDB$EXCEPTION_NAME) || ':' || RDB$MESSAGE FROM RDB$EXCEPTIONS "
                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    partes << filas(bd, tr,
                    "SELECT 'DOM ' || TRIM(RDB$FIELD_NAME) || ':' || RDB$FIELD_TYPE || ':' || COALESCE(RDB$CHARACTER_LENGTH, 0) "
                    "|| ':' || COALESCE(RDB$COLLATION_ID, -1) FROM RDB$FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                    "AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$' ORDER BY 1");
    partes << filas(bd, tr,
                    "SELECT 'COLL ' || TRIM(RDB$COLLATION_NAME) || ':' || RDB$COLLATION_ID || ':' || "
                    "COALESCE(RDB$COLLATION_ATTRIBUTES, 0) FROM RDB$COLLATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    tr.commit();
    partes.sort();
    return partes.join('\n');
}

// The lines of one text missing from the other, for a readable failure.
inline std::string diferencias(const QString& a, const QString& b)
{
    const QStringList la = a.split('\n'), lb = b.split('\n');
    const QSet<QString> sa(la.begin(), la.end()), sb(lb.begin(), lb.end());
    QStringList r;
    for (const QString& x : la)
        if (!sb.contains(x)) r << "- " + x;
    for (const QString& x : lb)
        if (!sa.contains(x)) r << "+ " + x;
    if (r.isEmpty() && a != b) r << "(the same lines in another order)";
    return r.mid(0, 40).join('\n').toStdString();
}

// The tables of the office's own data (the version table and the upgrade's record apart).
inline QStringList tablas(fb::BaseDatos& bd, fb::Transaccion& tr)
{
    return filas(bd, tr,
                 "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                 "AND RDB$VIEW_BLR IS NULL AND RDB$RELATION_NAME NOT IN ('VERSION_ESQUEMA', 'ACTUALIZACION_ESQUEMA') ORDER BY 1");
}

// Every row of every table, as text, each table's rows sorted; and the versions recorded.
inline QString contenido(fb::BaseDatos& bd)
{
    fb::Transaccion tr;
    tr.anadirBase(&bd);
    tr.iniciar();
    QStringList r;
    for (const QString& t : tablas(bd, tr)) {
        QStringList f = filas(bd, tr, "SELECT * FROM " + t);
        std::sort(f.begin(), f.end());
        r << t + QStringLiteral(" (%1)").arg(f.size());
        for (const QString& x : f) r << "  " + x;
    }
    r << filas(bd, tr, "SELECT 'VERSION ' || VERSION || ' ' || SCRIPT FROM VERSION_ESQUEMA ORDER BY VERSION");
    tr.commit();
    return r.join('\n');
}

// Number of rows of each table, for a short look at what a fixture holds.
inline int filasTotales(fb::BaseDatos& bd)
{
    fb::Transaccion tr;
    tr.anadirBase(&bd);
    tr.iniciar();
    int n = 0;
    for (const QString& t : tablas(bd, tr)) n += fb::escalar(bd, tr, "SELECT COUNT(*) FROM " + t).toInt();
    tr.commit();
    return n;
}

// A closed database file, attached for a look and detached again.
struct Abierta {
    fb::BaseDatos bd;
    explicit Abierta(const QString& fichero)
    {
        bd.setNombre(fichero);
        bd.abrir();
    }
    ~Abierta()
    {
        try {
            bd.cerrar();
        } catch (...) {
        }
    }
};

// A new, empty database file as the program creates it, but whose commits do not wait for the
// disk (forced writes off): the schema tests build many databases, and a process killed by a
// signal loses nothing the engine wrote either way (the operating system keeps it).
inline void crearSinEsperarAlDisco(const QString& fichero)
{
    QDir().mkpath(QFileInfo(fichero).absolutePath());
    fb::BaseDatos b;
    b.setNombre(fichero);
    b.crear();
    b.cerrar();
    QProcess::execute("gfix", {"-write", "async", fichero});
}

inline void quitarRegistroDeActualizacion(fb::BaseDatos& bd)
{
    fb::Transaccion tr;
    tr.anadirBase(&bd);
    tr.iniciar();
    fb::ejecutarDirecto(bd, tr, "DROP TABLE ACTUALIZACION_ESQUEMA");
    tr.commit();
}

// An office folder with its main database built up to `version` as the program of that version
// left it (without the record of upgrades, which that program did not have).
inline void construirAntigua(const QString& carpeta, int version)
{
    QDir(carpeta).removeRecursively();
    QDir().mkpath(carpeta + "/DATOS");
    fb::BaseDatos bd;
    bd.setNombre(Tdm::nombreDatos(carpeta));
    crearSinEsperarAlDisco(bd.nombre());
    Esquema::prepararBase(bd, Esquema::Principal, true, version);
    bd.cerrar();
    bd.abrir();
    quitarRegistroDeActualizacion(bd);
    bd.cerrar();
    fb::BaseDatos informes;
    informes.setNombre(Tdm::nombreInformes(carpeta));
    crearSinEsperarAlDisco(informes.nombre());
    Esquema::prepararBase(informes, Esquema::Informes, true);
    informes.cerrar();
}

inline void copiarOficina(const QString& desde, const QString& hasta)
{
    QDir(hasta).removeRecursively();
    QDir().mkpath(hasta + "/DATOS");
    for (const char* f : {"DatxSP77.IB", "LISTADOSX.IB"})
        if (QFile::exists(desde + "/DATOS/" + f)) QFile::copy(desde + "/DATOS/" + f, hasta + "/DATOS/" + f);
}

// The program's start in a child process: connects to the office in `carpeta` (creating it when
// crear), which upgrades its databases. `corte` ("072:5:ejecutada", see ayudante_esquema) kills
// it with SIGKILL at that step; `pausa` makes it wait there instead, after saying so.
struct Arranque {
    QProcess p;
    explicit Arranque(const QString& carpeta, bool crear = false, const QString& corte = {}, const QString& pausa = {},
                      int espera = 10)
    {
        QStringList args{carpeta, crear ? "1" : "0", QString::number(espera), corte.isEmpty() ? "-" : corte,
                         pausa.isEmpty() ? "-" : pausa};
        p.setProgram(QCoreApplication::applicationDirPath() + "/ayudante_esquema");
        p.setArguments(args);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start();
    }
    bool esperar(int ms = 60000) { return p.waitForFinished(ms); }
    bool matado() const { return p.exitStatus() == QProcess::CrashExit; }
    QString salida() { return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError()); }
};

} // namespace esquema_prueba
