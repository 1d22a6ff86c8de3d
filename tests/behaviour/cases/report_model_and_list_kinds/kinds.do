report pin_models
report pin_model_assignments
report emissions
report emissions window
report uilist nets
report uilist
