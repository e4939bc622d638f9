-- Searches that compare a value at its start (STARTING WITH) are served by an index on the very
-- expression they compare: the case-file searches' number and year written out and their two
-- references in capitals, and the own clients' code written out in the search dialog. A search
-- that matches few of 100,000 rows no longer reads them all.
CREATE INDEX IX_EXPEDIENTES_NUMERO_TEXTO ON EXPEDIENTES COMPUTED BY (CAST(NUMERO AS VARCHAR(11)));
CREATE INDEX IX_EXPEDIENTES_ANO_TEXTO ON EXPEDIENTES COMPUTED BY (CAST(ANO AS VARCHAR(11)));
CREATE INDEX IX_EXPEDIENTES_REFPROPIA_MAY ON EXPEDIENTES COMPUTED BY (UPPER(REFPROPIA));
CREATE INDEX IX_EXPEDIENTES_REFCLIENTE_MAY ON EXPEDIENTES COMPUTED BY (UPPER(REFCLIENTE));
CREATE INDEX IX_CLIENTES_CODIGO_TEXTO ON CLIENTES COMPUTED BY (CAST(CODIGO AS VARCHAR(30)));
