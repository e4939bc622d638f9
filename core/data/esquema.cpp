// Schema scripts and their application; see esquema.h.
#include "esquema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace Esquema {

static QString carpeta(Base base)
{
    return base == Principal ? QStringLiteral(":/db/main") : QStringLiteral(":/db/informes");
}

QList<Script> scripts(Base base)
{
    QList<Script> r;
    static const QRegularExpression patron(QStringLiteral("^(\\d+)_.*\\.sql$"));
    QDirIterator it(carpeta(base), QDir::Files);
    while (it.hasNext()) {
        it.next();
        const auto m = patron.match(it.fileName());
        if (!m.hasMatch()) continue;
        QFile f(it.filePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        r.append({m.captured(1).toInt(), it.fileName(), QString::fromUtf8(f.readAll())});
    }
    std::sort(r.begin(), r.end(), [](const Script& a, const Script& b) { return a.version < b.version; });
    return r;
}

int ultimaVersion(Base base)
{
    const auto s = scripts(base);
    return s.isEmpty() ? 0 : s.last().version;
}

QStringList sentencias(const QString& texto)
{
    QStringList r;
    QString term = QStringLiteral(";");
    QString actual;
    const int n = texto.size();
    int i = 0;
    auto alInicioDeLinea = [&]() { return actual.trimmed().isEmpty(); };
    while (i < n) {
        const QChar c = texto.at(i);
        // SET TERM at the start of a statement.
        if (alInicioDeLinea() && texto.mid(i, 8).compare(QLatin1String("SET TERM"), Qt::CaseInsensitive) == 0) {
            int j = i + 8;
            while (j < n && texto.at(j).isSpace()) ++j;
            int k = j;
            while (k < n && !texto.at(k).isSpace()) ++k;
            const QString nuevo = texto.mid(j, k - j);
            const int fin = texto.indexOf(term, k);
            i = fin < 0 ? n : fin + term.size();
            term = nuevo;
            actual.clear();
            continue;
        }
        if (c == '-' && i + 1 < n && texto.at(i + 1) == '-') {
            while (i < n && texto.at(i) != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && texto.at(i + 1) == '*') {
            const int fin = texto.indexOf(QLatin1String("*/"), i + 2);
            i = fin < 0 ? n : fin + 2;
            continue;
        }
        if (c == '\'' || c == '"') {
            const QChar q = c;
            actual += c;
            ++i;
            while (i < n) {
                actual += texto.at(i);
                if (texto.at(i) == q) {
                    if (i + 1 < n && texto.at(i + 1) == q) {
                        actual += texto.at(i + 1);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        if (texto.mid(i, term.size()) == term) {
            const QString s = actual.trimmed();
            if (!s.isEmpty()) r.append(s);
            actual.clear();
            i += term.size();
            continue;
        }
        actual += c;
        ++i;
    }
    const QString s = actual.trimmed();
    if (!s.isEmpty()) r.append(s);
    return r;
}

// Versions recorded in an attached database.
static QSet<int> versionesAplicadas(fb::BaseDatos& bd)
{
    QSet<int> r;
    fb::Transaccion tr;
    tr.anadirBase(&bd);
    tr.iniciar();
    const QVariant existe = fb::escalar(bd, tr,
        QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VERSION_ESQUEMA'"));
    if (existe.toInt() > 0) {
        fb::Sentencia s(bd, tr, QStringLiteral("SELECT VERSION FROM VERSION_ESQUEMA"));
        s.ejecutar();
        while (s.siguiente()) r.insert(s.valor(0).toInt());
    }
    tr.commit();
    return r;
}

int versionDe(fb::BaseDatos& bd)
{
    fb::Transaccion tr;
    tr.anadirBase(&bd);
    tr.iniciar();
    int v = 0;
    const QVariant existe = fb::escalar(bd, tr,
        QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VERSION_ESQUEMA'"));
    if (existe.toInt() > 0) v = fb::escalar(bd, tr, QStringLiteral("SELECT MAX(VERSION) FROM VERSION_ESQUEMA")).toInt();
    tr.commit();
    return v;
}

static bool esLocalYFalta(const QString& nombre)
{
    if (fb::BaseDatos::esRemota(nombre)) return false;
    return !QFileInfo::exists(nombre);
}

void prepararBase(fb::BaseDatos& bd, Base base, bool crear, int hasta)
{
    if (!bd.conectada()) {
        if (crear && esLocalYFalta(bd.nombre())) {
            QDir().mkpath(QFileInfo(bd.nombre()).absolutePath());
            bd.crear();
        } else {
            bd.abrir();
        }
    }
    // Every script the database has not had yet, in order: also one numbered below the
    // database's latest version, when it reached the program after a later one.
    const QSet<int> aplicadas = versionesAplicadas(bd);
    for (const Script& s : scripts(base)) {
        if (aplicadas.contains(s.version)) continue;
        if (hasta >= 0 && s.version > hasta) break;
        fb::Transaccion tr;
        tr.anadirBase(&bd);
        tr.iniciar();
        try {
            for (const QString& sql : sentencias(s.texto)) {
                // DDL becomes usable only once committed: commit after every statement.
                fb::ejecutarDirecto(bd, tr, sql);
                tr.commit();
                tr.iniciar();
            }
            fb::ejecutar(bd, tr,
                         QStringLiteral("INSERT INTO VERSION_ESQUEMA (VERSION, SCRIPT, APLICADO) VALUES (:V, :S, CURRENT_TIMESTAMP)"),
                         {{QStringLiteral("V"), s.version}, {QStringLiteral("S"), s.nombre}});
            tr.commit();
        } catch (const fb::ErrorBD& e) {
            tr.rollback();
            throw fb::ErrorBD(QStringLiteral("Error al aplicar %1: %2").arg(s.nombre, e.mensaje()), e.sqlcode(), e.codigos());
        }
    }
}

} // namespace Esquema
