-- Lists read backwards from a row: a window opened on a row far down a long list (the journal
-- at its newest entries, the actions at their last, a client by name) shows the rows before it
-- by reading the list's order backwards from that row, and the database reads an order
-- backwards only from a descending index of it.

-- The journal window's order, entry and line. It also gives the highest entry number, as the
-- index on the entry alone did.
CREATE DESCENDING INDEX IX_DIARIO_ASIENTO_CODIGO_D ON DIARIO (ASIENTO, CODIGO);
DROP INDEX IX_DIARIO_ASIENTO_D;

-- The action list's orders: by date, by state, by case file, each then in the order the
-- actions were made, and by that order alone.
CREATE DESCENDING INDEX IX_EXPACT_FECHA_CODIGO_D ON EXPEDIENTES_ACTUACIONES (FECHAACTUACION, CODIGO);
CREATE DESCENDING INDEX IX_EXPACT_REALIZADA_CODIGO_D ON EXPEDIENTES_ACTUACIONES (REALIZADA, CODIGO);
CREATE DESCENDING INDEX IX_EXPACT_EXPEDIENTE_CODIGO_D ON EXPEDIENTES_ACTUACIONES (CODEXPEDIENTE, CODIGO);
CREATE DESCENDING INDEX IX_EXPACT_CODIGO_D ON EXPEDIENTES_ACTUACIONES (CODIGO);

-- Clients, own and opposing, by name.
CREATE DESCENDING INDEX IX_CLIENTES_APEYNOM_D ON CLIENTES (APEYNOM);
CREATE DESCENDING INDEX IX_CLIENTES_CON_APEYNOM_D ON CLIENTES_CON (APEYNOM);
