-- The orders of the action management window (by date, by state, by case file; each then by
-- code): indexes in those orders let it show the first screen of a million actions without
-- sorting them all first.
CREATE INDEX IX_EXPACT_FECHA_CODIGO ON EXPEDIENTES_ACTUACIONES (FECHAACTUACION, CODIGO);
CREATE INDEX IX_EXPACT_REALIZADA_CODIGO ON EXPEDIENTES_ACTUACIONES (REALIZADA, CODIGO);
CREATE INDEX IX_EXPACT_EXPEDIENTE_CODIGO ON EXPEDIENTES_ACTUACIONES (CODEXPEDIENTE, CODIGO);
